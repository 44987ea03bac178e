#pragma once

#include "core/kpoint.h"
#include "core/kvector.h"

// The plane a*x + b*y + c*z + d = 0 in doubles. The side tests use the raw
// coefficients (not normalised); Distance and Project account for the length
// of (a, b, c).
class KPlane {
 public:
  // Tolerance of the side tests.
  static constexpr double Tolerance = 1e-15;

  double a = 0.0;
  double b = 0.0;
  double c = 0.0;
  double d = 0.0;
  // The three points of the last three-point Set.
  KPoint Points[3];
  // The unit normal.
  KVector Normal;

  KPlane() = default;

  // The plane through three points: (a, b, c) = (p3 - p1) x (p2 - p1), so
  // p1, p2, p3 counter-clockwise seen from the front give a normal pointing
  // away from the viewer.
  void Set(const KPoint& p1, const KPoint& p2, const KPoint& p3);
  // The plane through p with normal n; (a, b, c) = n as given, the stored
  // points are left as they were.
  void Set(const KPoint& p, const KVector& n);

  // a*x + b*y + c*z + d > -Tolerance: in front or on the plane.
  bool IsInFront(const KPoint& p) const;
  // The same test on given coefficients.
  static bool IsPointInFront(double a, double b, double c, double d, const KPoint& p);
  // |a*x + b*y + c*z + d| < Tolerance.
  bool Contains(const KPoint& p) const;
  // Signed distance (a*x + b*y + c*z + d) / |(a, b, c)|.
  float Distance(const KPoint& p) const;
  // Where the line P(t) = B + t (A - B) meets the plane. For a line parallel
  // to the plane t is the numerator -(a*B.x + b*B.y + c*B.z + d) itself.
  KPoint Intersect(const KPoint& A, const KPoint& B) const;
  // The foot of p on the plane (along the unit normal).
  KPoint Project(const KPoint& p) const;
};
