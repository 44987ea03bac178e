#pragma once

#include "objects/kcursordevice.h"

// The screen cursor of the window system (Qt's QCursor; on X11 and
// XWayland through Qt's xcb platform) as the manipulators' cursor device.
// Install it once the application object exists:
//   static KScreenCursor cursor;
//   KCursorDevice::Install(&cursor);
class KScreenCursor : public KCursorDevice {
 public:
  KPoint2 GetPosition() const override;
  void SetPosition(const KPoint2& position) override;
};
