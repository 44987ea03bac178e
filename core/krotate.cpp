#include "core/krotate.h"

#include <cmath>

#include "core/kmatrix.h"

namespace {

// Beyond this many degrees from the reference, UnwrapAngle reduces the angle
// with fmod instead of stepping a turn at a time.
constexpr double FarOff = 360.0 * 64;

float& Axis(KPoint& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

}  // namespace

float KRotate::SnapAngle(float a) {
  // Hundredths of a degree, cut toward zero, then down to a multiple of 5
  // (the remainder takes the sign of t, so negative angles also move toward
  // zero). Done in doubles so that huge angles cannot overflow an int.
  const double t = std::trunc(double(a) * 100.0);
  const double rem = std::fmod(t, 5.0);
  return static_cast<float>((t - rem) * 0.01);
}

void KRotate::UnwrapAngle(float ref, float& a) {
  const double low = double(ref) - 180.0;
  const double high = double(ref) + 180.0;
  if (std::fabs(double(a) - ref) > FarOff) {
    a = static_cast<float>(double(ref) + std::fmod(double(a) - ref, 360.0));
  }
  // Stepping stops when a turn no longer changes the float (huge values),
  // which would otherwise loop forever.
  while (a < low) {
    const float next = static_cast<float>(double(a) + 360.0);
    if (next == a) break;
    a = next;
  }
  while (a >= high) {
    const float next = static_cast<float>(double(a) - 360.0);
    if (next == a) break;
    a = next;
  }
}

void KRotate::MakeClosest(const KRotate& ref, KRotate& angles) {
  UnwrapAngle(ref.x, angles.x);
  UnwrapAngle(ref.y, angles.y);
  UnwrapAngle(ref.z, angles.z);
  if (std::fabs(double(ref.x) - angles.x) >= 90.0 || std::fabs(double(ref.z) - angles.z) >= 90.0) {
    angles.x = static_cast<float>(double(angles.x) + 180.0);
    angles.y = static_cast<float>(180.0 - angles.y);
    angles.z = static_cast<float>(double(angles.z) + 180.0);
  }
  UnwrapAngle(ref.x, angles.x);
  UnwrapAngle(ref.y, angles.y);
  UnwrapAngle(ref.z, angles.z);
  if (std::fabs(double(ref.y) - angles.y) > 170.0)
    angles.x = static_cast<float>(double(angles.x) + 1.0);
}

void KRotate::Snap() {
  x = SnapAngle(x);
  y = SnapAngle(y);
  z = SnapAngle(z);
}

void KRotate::Add(const KRotate& other) {
  KMatrix m;
  m.RotateZ(z);
  m.RotateY(y);
  m.RotateX(x);
  m.RotateZ(other.z);
  m.RotateY(other.y);
  m.RotateX(other.x);
  KRotate r;
  m.GetRotation(r);
  MakeClosest(*this, r);
  static_cast<KPoint&>(*this) = r;
}

void KRotate::Rotate(const KPoint& delta) {
  KPoint rest = delta;
  int axis = -1;
  if (std::fabs(delta.x) > RotationStep)
    axis = 0;
  else if (std::fabs(delta.y) > RotationStep)
    axis = 1;
  else if (std::fabs(delta.z) > RotationStep)
    axis = 2;
  if (axis >= 0) {
    float& r = Axis(rest, axis);
    while (std::fabs(r) > RotationStep) {
      KRotate step;
      const float before = r;
      if (r > 0) {
        Axis(step, axis) = RotationStep;
        Add(step);
        r = static_cast<float>(double(r) - RotationStep);
      } else {
        Axis(step, axis) = -RotationStep;
        Add(step);
        r = static_cast<float>(double(r) + RotationStep);
      }
      // An increment too large for a step to change it cannot be stepped off.
      if (r == before) break;
    }
  }
  Add(KRotate(rest));
  Snap();
}
