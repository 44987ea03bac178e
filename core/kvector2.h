#pragma once

class KPoint2;

// A 2D integer vector of the profile editor and of screen positions.
class KVector2 {
 public:
  int x = 0;
  int y = 0;

  KVector2() = default;
  KVector2(int x, int y) : x(x), y(y) {}

  // this = a - b.
  KVector2& Set(const KPoint2& a, const KPoint2& b);
  // sqrt(x * x + y * y); the squares and their sum are formed in 64 bits.
  float Length() const;
  // The angle to +X in degrees, in [0, 360); negative y gives 360 - angle.
  // A zero vector gives 0.
  float GetAngle() const;
};
