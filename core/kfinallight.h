#pragma once

#include "core/kcolor.h"
#include "core/kpoint.h"
#include "core/kvector.h"

// One light as a draw pass hands it to OpenGL.
class KFinalLight {
 public:
  static constexpr int Point = 0;
  static constexpr int Directional = 1;

  // A directional light shining along direction.
  KFinalLight(const KVector& direction, const KColor& color);
  // A point light at position.
  KFinalLight(const KPoint& position, const KColor& color);

  // The homogeneous light position for GL_POSITION: (position, 1) for a point
  // light, (direction, 0) for a directional one; any other kind leaves out as
  // it was.
  void GetPosition(float out[4]) const;

  KVector Direction;
  KPoint Position;
  KColor Color;
  int Kind;
};
