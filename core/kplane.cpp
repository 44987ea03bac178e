/*
 * Builds a plane from points or from a normal and answers side, distance and intersection
 * questions about it. Both Set methods fill the raw coefficients and the unit normal; the side
 * tests, Distance and Intersect work from the coefficients, while Project also needs the normal,
 * so the two must change together.
 */
#include "core/kplane.h"

#include <cmath>

namespace {

double Side(double a, double b, double c, double d, const KPoint& p) {
  return a * p.x + b * p.y + c * p.z + d;
}

}  // namespace

void KPlane::Set(const KPoint& p1, const KPoint& p2, const KPoint& p3) {
  const double x1 = p1.x, y1 = p1.y, z1 = p1.z;
  const double x2 = p2.x, y2 = p2.y, z2 = p2.z;
  const double x3 = p3.x, y3 = p3.y, z3 = p3.z;
  // For (0,0,0), (1,0,0), (0,1,0) this gives a = b = 0 and c = -1, a normal along -z.
  a = y1 * (z3 - z2) + y2 * (z1 - z3) + y3 * (z2 - z1);
  b = z1 * (x3 - x2) + z2 * (x1 - x3) + z3 * (x2 - x1);
  c = x1 * (y3 - y2) + x2 * (y1 - y3) + x3 * (y2 - y1);
  d = -(a * x1 + b * y1 + c * z1);
  Points[0] = p1;
  Points[1] = p2;
  Points[2] = p3;
  Normal = KVector(static_cast<float>(a), static_cast<float>(b), static_cast<float>(c));
  Normal.Normalize();
}

void KPlane::Set(const KPoint& p, const KVector& n) {
  a = n.x;
  b = n.y;
  c = n.z;
  d = -(double(p.x) * n.x + double(p.y) * n.y + double(p.z) * n.z);
  Normal = n;
  Normal.Normalize();
}

bool KPlane::IsInFront(const KPoint& p) const { return IsPointInFront(a, b, c, d, p); }

bool KPlane::IsPointInFront(double a, double b, double c, double d, const KPoint& p) {
  return Side(a, b, c, d, p) > -Tolerance;
}

bool KPlane::Contains(const KPoint& p) const {
  const double s = Side(a, b, c, d, p);
  return -Tolerance < s && s < Tolerance;
}

float KPlane::Distance(const KPoint& p) const {
  return static_cast<float>(Side(a, b, c, d, p) / std::sqrt(a * a + b * b + c * c));
}

KPoint KPlane::Intersect(const KPoint& A, const KPoint& B) const {
  const double dx = double(A.x) - B.x;
  const double dy = double(A.y) - B.y;
  const double dz = double(A.z) - B.z;
  // The sum is rounded to float after each term, so the zero test below sees the rounded value.
  float denominator = static_cast<float>(a * dx);
  denominator = static_cast<float>(denominator + b * dy);
  denominator = static_cast<float>(denominator + c * dz);
  const float numerator = static_cast<float>(-Side(a, b, c, d, B));
  const float t =
      denominator == 0.0f ? numerator : static_cast<float>(double(numerator) / denominator);
  return KPoint(static_cast<float>(B.x + t * dx), static_cast<float>(B.y + t * dy),
                static_cast<float>(B.z + t * dz));
}

// For the plane z = 0 with c = 1 and p at height 3, B is at 4 and t is 4, which brings the height
// to 0.
KPoint KPlane::Project(const KPoint& p) const { return Intersect(p, p + Normal); }
