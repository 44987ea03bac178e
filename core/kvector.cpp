#include "core/kvector.h"

#include <cmath>

#include "core/kpoint.h"

namespace {

constexpr double RadToDeg = 180.0 / M_PI;

}  // namespace

KVector KVector::operator-() const { return KVector(-x, -y, -z); }

KVector& KVector::operator+=(const KVector& other) {
  x = static_cast<float>(double(x) + other.x);
  y = static_cast<float>(double(y) + other.y);
  z = static_cast<float>(double(z) + other.z);
  return *this;
}

KVector& KVector::operator-=(const KVector& other) {
  x = static_cast<float>(double(x) - other.x);
  y = static_cast<float>(double(y) - other.y);
  z = static_cast<float>(double(z) - other.z);
  return *this;
}

KVector& KVector::operator*=(float f) {
  x = static_cast<float>(double(x) * f);
  y = static_cast<float>(double(y) * f);
  z = static_cast<float>(double(z) * f);
  return *this;
}

bool KVector::operator!=(const KVector& other) const {
  return std::fabs(double(other.x) - x) > Tolerance || std::fabs(double(other.y) - y) > Tolerance ||
         std::fabs(double(other.z) - z) > Tolerance;
}

KVector& KVector::Set(const KPoint& a, const KPoint& b) {
  x = static_cast<float>(double(a.x) - b.x);
  y = static_cast<float>(double(a.y) - b.y);
  z = static_cast<float>(double(a.z) - b.z);
  return *this;
}

KVector& KVector::Cross(const KVector& a, const KVector& b) {
  const double ax = a.x, ay = a.y, az = a.z, bx = b.x, by = b.y, bz = b.z;
  x = static_cast<float>(ay * bz - az * by);
  y = static_cast<float>(az * bx - ax * bz);
  z = static_cast<float>(ax * by - ay * bx);
  return *this;
}

float KVector::Dot(const KVector& other) const {
  return static_cast<float>(double(x) * other.x + double(y) * other.y + double(z) * other.z);
}

float KVector::Length() const {
  return static_cast<float>(std::sqrt(double(x) * x + double(y) * y + double(z) * z));
}

void KVector::Normalize() {
  const float length = Length();
  const float factor = length == 0.0f ? 0.0f : static_cast<float>(1.0 / length);
  *this *= factor;
}

float KVector::GetAngle() const {
  KVector n(*this);
  n.Normalize();
  const float length = n.Length();
  if (!(length > 0.0f)) return 0.0f;
  const double degrees = std::acos(double(n.x) / length) * RadToDeg;
  if (double(n.y) / length < 0) {
    const float angle = static_cast<float>(360.0 - degrees);
    // A y just below zero leaves 360 itself, which is the angle 0.
    return angle >= 360.0f ? 0.0f : angle;
  }
  return static_cast<float>(degrees);
}
