#pragma once

#include "core/kpoint2.h"

// The screen cursor as the manipulators see it: where it is, in screen
// pixels, and a warp to a position. The platform layer installs the real
// one; without one the position reads (0, 0) and a warp does nothing.
class KCursorDevice {
 public:
  virtual ~KCursorDevice();
  virtual KPoint2 GetPosition() const = 0;
  virtual void SetPosition(const KPoint2& position) = 0;

  // The device of the run (not owned); null until one is installed.
  static KCursorDevice* Get();
  // Installs a device (null uninstalls) and gives back the one it replaces.
  static KCursorDevice* Install(KCursorDevice* device);

  // The position through the installed device, (0, 0) without one.
  static KPoint2 Position();
  // A warp through the installed device; nothing without one.
  static void Warp(const KPoint2& position);
};
