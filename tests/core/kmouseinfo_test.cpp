#include "core/kmouseinfo.h"

#include <gtest/gtest.h>

namespace {

// The view fills a record field by field: placing the mouse touches the
// positions only, so keys and buttons stay as they were, none at first.
TEST(KMouseInfoTest, PlacingTheMouseLeavesTheKeysAndButtons) {
  KMouseInfo m;
  m.SetPixel(10, 20, 100, 100);
  EXPECT_FALSE(m.Alt || m.Shift || m.Ctrl || m.Left || m.Middle || m.Right);
  m.Shift = m.Right = true;
  m.SetPixel(0, 0, 100, 100);
  EXPECT_TRUE(m.Shift && m.Right);
  EXPECT_FALSE(m.Alt || m.Ctrl || m.Left || m.Middle);
}

TEST(KMouseInfoTest, PixelPositionIsNormalisedWithYUp) {
  struct Case {
    int x, y, width, height;
    float nx, ny, ax;
  };
  const Case cases[] = {
      {320, 240, 640, 480, 0, 0, 0},
      {0, 0, 640, 480, -1, 1, -1.3333334f},
      {640, 480, 640, 480, 1, -1, 1.3333334f},
      {480, 120, 640, 480, 0.5f, 0.5f, 0.6666667f},
      // Odd sizes use integer halves: w/2 = 2, h/2 = 1.
      {0, 0, 5, 3, -1, 1, -1.6666666f},
      {5, 3, 5, 3, 1.5f, -2, 2.5f},
      // An empty view leaves the axes at 0 instead of dividing by zero.
      {7, 9, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    KMouseInfo m;
    m.SetPixel(c.x, c.y, c.width, c.height);
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " in " << c.width << "x" << c.height);
    EXPECT_EQ(m.x, c.x);
    EXPECT_EQ(m.y, c.y);
    EXPECT_FLOAT_EQ(m.Position.x, c.nx);
    EXPECT_FLOAT_EQ(m.Position.y, c.ny);
    EXPECT_EQ(m.Position.z, 0);
    EXPECT_FLOAT_EQ(m.AspectPosition.x, c.ax);
    EXPECT_FLOAT_EQ(m.AspectPosition.y, c.ny);
    EXPECT_EQ(m.AspectPosition.z, 0);
  }
}

}  // namespace
