#pragma once

#include <cmath>

#include "core/kpoint.h"

// A direction or offset: three 32-bit floats. Arithmetic is carried in
// double precision and rounded to float when a component is stored.
class KVector {
 public:
  // Vectors differing by strictly more than this on some axis are unequal.
  static constexpr float Tolerance = 1e-7f;

  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  KVector() = default;
  KVector(float x, float y, float z) : x(x), y(y), z(z) {}
  KVector(const KVector& other) = default;
  KVector& operator=(const KVector& other) = default;

  KVector operator-() const;
  KVector& operator+=(const KVector& other);
  KVector& operator-=(const KVector& other);
  KVector& operator*=(float f);
  bool operator!=(const KVector& other) const;

  // this = a - b, the vector from b to a.
  KVector& Set(const KPoint& a, const KPoint& b);
  // this = a x b.
  KVector& Cross(const KVector& a, const KVector& b);
  float Dot(const KVector& other) const;
  float Length() const;
  // Scales to unit length; a zero vector stays zero.
  void Normalize();
  // The angle to +X in degrees, in [0, 360), measured counter-clockwise
  // (negative y gives 360 - angle). A zero vector gives 0.
  float GetAngle() const;
};

// The small operations are defined here so that the loops over many
// vectors (normals, planes) get them inline.

inline KVector& KVector::operator+=(const KVector& other) {
  x = static_cast<float>(double(x) + other.x);
  y = static_cast<float>(double(y) + other.y);
  z = static_cast<float>(double(z) + other.z);
  return *this;
}

inline KVector& KVector::operator-=(const KVector& other) {
  x = static_cast<float>(double(x) - other.x);
  y = static_cast<float>(double(y) - other.y);
  z = static_cast<float>(double(z) - other.z);
  return *this;
}

inline KVector& KVector::operator*=(float f) {
  x = static_cast<float>(double(x) * f);
  y = static_cast<float>(double(y) * f);
  z = static_cast<float>(double(z) * f);
  return *this;
}

inline KVector& KVector::Set(const KPoint& a, const KPoint& b) {
  x = static_cast<float>(double(a.x) - b.x);
  y = static_cast<float>(double(a.y) - b.y);
  z = static_cast<float>(double(a.z) - b.z);
  return *this;
}

inline KVector& KVector::Cross(const KVector& a, const KVector& b) {
  const double ax = a.x, ay = a.y, az = a.z, bx = b.x, by = b.y, bz = b.z;
  x = static_cast<float>(ay * bz - az * by);
  y = static_cast<float>(az * bx - ax * bz);
  z = static_cast<float>(ax * by - ay * bx);
  return *this;
}

inline float KVector::Dot(const KVector& other) const {
  return static_cast<float>(double(x) * other.x + double(y) * other.y + double(z) * other.z);
}

inline float KVector::Length() const {
  return static_cast<float>(std::sqrt(double(x) * x + double(y) * y + double(z) * z));
}

inline void KVector::Normalize() {
  const float length = Length();
  const float factor = length == 0.0f ? 0.0f : static_cast<float>(1.0 / length);
  *this *= factor;
}

// A point moved by a vector, here where KVector is complete.
inline KPoint KPoint::operator+(const KVector& v) const {
  return KPoint(static_cast<float>(double(x) + v.x), static_cast<float>(double(y) + v.y),
                static_cast<float>(double(z) + v.z));
}

inline KPoint KPoint::operator-(const KVector& v) const {
  return KPoint(static_cast<float>(double(x) - v.x), static_cast<float>(double(y) - v.y),
                static_cast<float>(double(z) - v.z));
}
