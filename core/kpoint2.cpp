/*
 * Does the arithmetic of integer points. Scaling and rotation compute in double and come back
 * through Truncate, while the sums and differences work on the components directly.
 */
#include "core/kpoint2.h"

#include <cmath>
#include <limits>

#include "core/kvector2.h"

int KPoint2::Truncate(double v) {
  // Only NaN differs from itself. It and the range ends are handled first, because casting such a
  // double to int is undefined.
  if (!(v == v)) return 0;
  if (v >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (v <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

KPoint2& KPoint2::operator+=(const KVector2& v) {
  x += v.x;
  y += v.y;
  return *this;
}

KPoint2& KPoint2::operator+=(const KPoint2& p) {
  x += p.x;
  y += p.y;
  return *this;
}

KPoint2& KPoint2::operator-=(const KVector2& v) {
  x -= v.x;
  y -= v.y;
  return *this;
}

KPoint2& KPoint2::operator-=(const KPoint2& p) {
  x -= p.x;
  y -= p.y;
  return *this;
}

KPoint2& KPoint2::operator*=(float f) {
  x = Truncate(double(x) * f);
  y = Truncate(double(y) * f);
  return *this;
}

KPoint2& KPoint2::Rotate(const KPoint2& centre, float degrees) {
  const double dx = double(x) - centre.x;
  const double dy = double(y) - centre.y;
  const double a = degrees * M_PI / 180.0;
  const float s = static_cast<float>(std::sin(a));
  const float c = static_cast<float>(std::cos(a));
  // The offset is truncated before the centre is added, so it shrinks toward the centre: centre -5
  // and offset 2.7 give -3, where truncating the sum would give -2.
  x = Truncate(Truncate(dx * c + dy * s) + double(centre.x));
  y = Truncate(Truncate(-dx * s + dy * c) + double(centre.y));
  return *this;
}
