/*
 * Carries a box's eight corners through the matrix and tests the mouse against their bounding
 * rectangle, so a click just outside a rotated box's outline can still hit.
 */
#include "objects/kbodyhittest.h"

#include "core/kboundbox.h"
#include "core/kmouseinfo.h"

bool KBodyHitTest::Test(const KMatrix& matrix, const KPoint (&corners)[8], const KMouseInfo& mouse,
                        float& depth) {
  KBoundBox box;
  box.Set(corners[0].Transform(matrix));
  for (int i = 1; i < 8; ++i) box.Add(corners[i].Transform(matrix));
  if (!box.ContainsXY(mouse.Position)) return false;
  depth = box.Min.z;
  return true;
}

void KBodyHitTest::Corners(const KPoint& lo, const KPoint& hi, KPoint (&corners)[8]) {
  KBoundBox box;
  // Stored as given, with no per-axis sorting of lo and hi.
  box.Min = lo;
  box.Max = hi;
  box.GetCorners(corners);
}
