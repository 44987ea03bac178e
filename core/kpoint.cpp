/*
 * Implements point arithmetic, comparison and the matrix transform. Components are widened to
 * double, combined and rounded back to float once, and the compound operators go through the plain
 * ones so that both round alike.
 */
#include "core/kpoint.h"

#include <cmath>

#include "core/kmatrix.h"
#include "core/kvector.h"

namespace {

float Rounded(double v) { return static_cast<float>(v); }

}  // namespace

KPoint KPoint::operator-(const KPoint& other) const {
  return KPoint(Rounded(double(x) - other.x), Rounded(double(y) - other.y),
                Rounded(double(z) - other.z));
}

KPoint KPoint::operator+(const KPoint& other) const {
  return KPoint(Rounded(double(x) + other.x), Rounded(double(y) + other.y),
                Rounded(double(z) + other.z));
}

KPoint& KPoint::operator+=(const KPoint& other) {
  *this = *this + other;
  return *this;
}

KPoint& KPoint::operator-=(const KPoint& other) {
  *this = *this - other;
  return *this;
}

KPoint& KPoint::operator*=(float f) {
  *this = *this * f;
  return *this;
}

KPoint KPoint::operator*(float f) const {
  return KPoint(Rounded(double(x) * f), Rounded(double(y) * f), Rounded(double(z) * f));
}

bool KPoint::operator==(const KPoint& other) const {
  return std::fabs(double(other.x) - x) < Tolerance && std::fabs(double(other.y) - y) < Tolerance &&
         std::fabs(double(other.z) - z) < Tolerance;
}

// This is not the negation of ==: a NaN component makes its own comparison false in both
// operators.
bool KPoint::operator!=(const KPoint& other) const {
  return std::fabs(double(other.x) - x) > Tolerance || std::fabs(double(other.y) - y) > Tolerance ||
         std::fabs(double(other.z) - z) > Tolerance;
}

bool KPoint::operator>(const KPoint& other) const {
  // The first axis that differs by more than the tolerance decides, and z decides only when x and
  // y both count as equal.
  if (std::fabs(double(other.x) - x) > Tolerance) return other.x < x;
  if (std::fabs(double(other.y) - y) > Tolerance) return other.y < y;
  return other.z < z;
}

KPoint KPoint::Transform(const KMatrix& m) const {
  const double* e = m.e;
  const float tx = Rounded(x * e[0] + y * e[4] + z * e[8] + e[12]);
  const float ty = Rounded(x * e[1] + y * e[5] + z * e[9] + e[13]);
  const float tz = Rounded(x * e[2] + y * e[6] + z * e[10] + e[14]);
  float w = Rounded(x * e[3] + y * e[7] + z * e[11] + e[15]);
  // The sign of w is dropped, so a point with tx = 4 and w = -2 comes out at x = 2, not -2.
  if (w < 0) w = -w;
  const float f = w > Tolerance ? Rounded(1.0 / w) : w;
  return KPoint(Rounded(double(tx) * f), Rounded(double(ty) * f), Rounded(double(tz) * f));
}
