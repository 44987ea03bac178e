#pragma once

#include <cstdint>
#include <string>

#include "core/kpoint.h"
#include "core/krotate.h"

// The editable settings of one camera, copied and compared whole by its
// undo items and pages. The pose (Target, Position, Rotation) is what the
// tracks give at the scene's frame; the mouse controls and the presentation
// settings only travel to the published movie.
struct KCameraParameters {
  bool Visible = true;
  std::string Name;
  std::int32_t Type = 0;      // 0 free, 1 target, 2 photo target, 3 presentation
  float FieldOfView = 30.0f;  // vertical, degrees; at most 179
  KPoint Target;
  KPoint Position;
  KRotate Rotation;  // a free camera's aim; the targeted types use z as the roll
  bool MouseEventsRotateX = false;
  float MouseEventsMinRotateX = -15.0f;
  float MouseEventsMaxRotateX = 15.0f;
  float MouseEventsMultiplierRotateX = 2.0f;
  bool MouseEventsRotateY = false;
  float MouseEventsMinRotateY = -15.0f;
  float MouseEventsMaxRotateY = 15.0f;
  float MouseEventsMultiplierRotateY = 2.0f;
  bool MouseEventsZoom = false;
  float MouseEventsMinZoom = -1.0f;
  float MouseEventsMaxZoom = 5.0f;
  float MouseEventsMultiplierZoom = 0.5f;  // at least 0.01
  bool EnableMoving = true;
  bool EnableScaling = true;
  float RotationX = 0.0f;
  float RotationY = 0.0f;
  float RotationZ = 1.0f;
};
