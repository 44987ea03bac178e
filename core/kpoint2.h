#pragma once

class KVector2;

// A 2D integer point of the profile editor and of screen positions.
class KPoint2 {
 public:
  int x = 0;
  int y = 0;

  KPoint2() = default;
  KPoint2(int x, int y) : x(x), y(y) {}

  bool operator==(const KPoint2& other) const { return x == other.x && y == other.y; }
  bool operator!=(const KPoint2& other) const { return x != other.x || y != other.y; }
  KPoint2& operator+=(const KVector2& v);
  KPoint2& operator+=(const KPoint2& p);
  KPoint2& operator-=(const KVector2& v);
  KPoint2& operator-=(const KPoint2& p);
  // x = trunc(x * f), y = trunc(y * f); results beyond the int range
  // saturate.
  KPoint2& operator*=(float f);
  // Rotates about centre by the angle in degrees, truncating the rotated
  // offset toward zero: x' = x cos a + y sin a, y' = -x sin a + y cos a, so
  // an offset (1000, 0) turned by 90 becomes (0, -1000).
  KPoint2& Rotate(const KPoint2& centre, float degrees);

  // A coordinate from a double: truncated toward zero, saturating at the
  // int range (NaN gives 0).
  static int Truncate(double v);
};
