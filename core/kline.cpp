/*
 * Hit-tests a segment in x/y, first by distance to its line, then by position along it.
 */
#include "core/kline.h"

#include "core/kplane.h"
#include "core/kvector.h"

bool KLine::HitTest(const KPoint& q, float tol, float& z) const {
  KVector v;
  v.Set(q, P0);
  v.z = 0.0f;
  KVector a;
  a.Set(P1, P0);
  a.z = 0.0f;
  const float length = a.Length();
  if (!(length > 0.0f)) return false;
  KVector cross;
  cross.Cross(a, v);
  if (!(double(cross.Length()) / length < tol)) return false;
  KPlane plane;
  plane.Set(KPoint(P0.x, P0.y, 0.0f), a);
  const double e = double(plane.Distance(q)) / length;
  if (!(-double(tol) <= e && e <= double(tol) + 1.0)) return false;
  const KPoint span = P1 - P0;
  // An overhanging foot extrapolates the depth: ends at 2 and 6 with e = 1.1 give 6.4.
  z = static_cast<float>(P0.z + span.z * e);
  return true;
}
