#pragma once

#include <cstdint>
#include <string>

#include "core/kcolor.h"
#include "core/kpoint.h"
#include "core/krotate.h"

// The editable settings of one light, copied and compared whole by its undo
// items and pages. The pose (Position, Rotation) is what the tracks give at
// the scene's frame; only a directional light's rotation is animated.
struct KLightParameters {
  bool Visible = true;
  std::string Name;
  std::int32_t Type = 0;  // 0 point, 1 directional
  KColor Color;           // a new light makes it white
  KPoint Position;
  KRotate Rotation;  // turns a directional light's direction (0, 0, -1)
};
