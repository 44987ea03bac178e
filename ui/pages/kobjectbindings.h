#pragma once

#include "ui/pages/kpagebinding.h"

// The rows that every "Properties" group shares: the name and the visible
// flag of whichever of instance, light and camera the id names.
class KObjectBindings {
 public:
  static KPageBinding Name();
  static KPageBinding Visible();
};
