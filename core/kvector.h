#pragma once

class KPoint;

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
