#include "core/koptions.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// trunc(value) as an int, saturating at the ends of the range; NaN is 0.
std::int64_t Thousandths(float value) {
  const float scaled = value * 1000.0f;
  if (std::isnan(scaled)) {
    return 0;
  }
  if (scaled >= 2147483648.0f) {
    return std::numeric_limits<int>::max();
  }
  if (scaled <= -2147483648.0f) {
    return std::numeric_limits<int>::min();
  }
  return static_cast<int>(scaled);
}

float SnapComponent(float c, std::int64_t q, float step) {
  // 64-bit, so that the lowest int divided by -1 (a negative step) is defined.
  const std::int64_t k = Thousandths(c) / q;
  return static_cast<float>(static_cast<double>(k) * static_cast<double>(step));
}

KPoint Snap(bool on, const KPoint& p, float step) {
  if (!on) {
    return p;
  }
  const std::int64_t q = Thousandths(step);
  if (q == 0) {
    return p;
  }
  return KPoint(SnapComponent(p.x, q, step), SnapComponent(p.y, q, step),
                SnapComponent(p.z, q, step));
}

}  // namespace

KPoint KOptions::SnapMove(const KPoint& p) const { return Snap(snap, p, moveSnap); }

KPoint KOptions::SnapScale(const KPoint& p) const { return Snap(snap, p, scaleSnap); }

KPoint KOptions::SnapRotate(const KPoint& angles) const { return Snap(snap, angles, rotateSnap); }

KOptions& GetOptions() {
  static KOptions options;
  return options;
}
