/*
 * Holds the vector operations that are not inline: negation, comparison within a tolerance and the
 * angle to +X.
 */
#include "core/kvector.h"

#include <cmath>

#include "core/kpoint.h"

namespace {

constexpr double RadToDeg = 180.0 / M_PI;

}  // namespace

KVector KVector::operator-() const { return KVector(-x, -y, -z); }

bool KVector::operator!=(const KVector& other) const {
  return std::fabs(double(other.x) - x) > Tolerance || std::fabs(double(other.y) - y) > Tolerance ||
         std::fabs(double(other.z) - z) > Tolerance;
}

float KVector::GetAngle() const {
  KVector n(*this);
  n.Normalize();
  // Rounding can leave the length slightly off 1, so it is measured again; dividing by it keeps
  // the cosine within the domain of acos.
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
