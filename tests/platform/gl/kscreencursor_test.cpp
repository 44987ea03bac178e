// The screen cursor as the manipulators' cursor device, on the test's X
// server.

#include "platform/kscreencursor.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "support/glharness.h"

TEST(KScreenCursor, IsTheDeviceTheManipulatorsWarp) {
  OMBRISK_NEED_DISPLAY();
  KScreenCursor cursor;
  KCursorDevice* previous = KCursorDevice::Install(&cursor);
  KCursorDevice::Warp(KPoint2(321, 123));
  QApplication::processEvents();
  EXPECT_EQ(KCursorDevice::Position(), KPoint2(321, 123));
  EXPECT_EQ(cursor.GetPosition(), KPoint2(321, 123));
  KCursorDevice::Install(previous);
  // Without a device nothing is read or warped.
  KCursorDevice* none = KCursorDevice::Install(nullptr);
  EXPECT_EQ(KCursorDevice::Position(), KPoint2());
  KCursorDevice::Warp(KPoint2(5, 5));
  QApplication::processEvents();
  EXPECT_EQ(cursor.GetPosition(), KPoint2(321, 123));
  KCursorDevice::Install(none);
}
