#include "core/kvector2.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/kpoint2.h"

namespace {

constexpr double RadToDeg = 180.0 / M_PI;

}  // namespace

KVector2& KVector2::Set(const KPoint2& a, const KPoint2& b) {
  x = a.x - b.x;
  y = a.y - b.y;
  return *this;
}

float KVector2::Length() const {
  // Each square is at most 2^62, their sum at most 2^63: unsigned 64 bits.
  const uint64_t sum = uint64_t(int64_t(x) * x) + uint64_t(int64_t(y) * y);
  return static_cast<float>(std::sqrt(double(sum)));
}

float KVector2::GetAngle() const {
  const float length = Length();
  if (length == 0.0f) return 0.0f;
  // The float length can round below |x| for coordinates beyond 2^24; keep
  // acos in its domain.
  const double cosine = std::clamp(double(x) / length, -1.0, 1.0);
  const double degrees = std::acos(cosine) * RadToDeg;
  if (y < 0) {
    const float angle = static_cast<float>(360.0 - degrees);
    return angle >= 360.0f ? 0.0f : angle;
  }
  return static_cast<float>(degrees);
}
