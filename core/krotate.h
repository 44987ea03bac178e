#pragma once

#include "core/kpoint.h"

// Euler angles in degrees about X, Y and Z (x, y, z of the point). The
// rotation stands for the matrix Rz(z) * Ry(y) * Rx(x) acting on column
// vectors: identity, then RotateZ(z), RotateY(y), RotateX(x).
class KRotate : public KPoint {
 public:
  // Largest angle step of Rotate, in degrees.
  static constexpr float RotationStep = 2.0f;

  KRotate() = default;
  KRotate(float x, float y, float z) : KPoint(x, y, z) {}
  explicit KRotate(const KPoint& p) : KPoint(p) {}

  // The angle cut toward zero to a multiple of 0.05 degree, acting on the
  // float's exact value (0.35f is 0.3499999..., so it snaps to 0.30).
  static float SnapAngle(float a);
  // Shifts a by whole turns into [ref - 180, ref + 180). Angles very far off
  // are reduced with fmod first; an angle whose float cannot move by a turn
  // (huge magnitudes) is left where the steps stop.
  static void UnwrapAngle(float ref, float& a);
  // Rewrites the triple into the equivalent one nearest to ref.
  static void MakeClosest(const KRotate& ref, KRotate& angles);

  // SnapAngle on x, y and z.
  void Snap();
  // Composes this rotation with other (this first, then other, in the
  // matrix order above) and keeps the result close to the old angles.
  void Add(const KRotate& other);
  // Applies an angle increment in steps of at most 2 degrees on its first
  // axis beyond 2 degrees, then the rest at once, then snaps.
  void Rotate(const KPoint& delta);
};
