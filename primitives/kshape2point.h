#pragma once

#include "core/kpoint2.h"

// One point of a 2D profile, in thousandths of a scene unit (x to the right,
// y downward as the editor draws it). Copied whole by the undo items.
struct KShape2Point {
  // The position when the current drag began; every step of a drag computes
  // the new position from it.
  KPoint2 Start;
  KPoint2 Position;
  bool Selected = false;

  bool operator==(const KShape2Point& other) const = default;
};
