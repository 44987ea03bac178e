#include "core/kline.h"

#include <gtest/gtest.h>

namespace {

TEST(KLineTest, HitTestInXYWithTheDepthOfTheSegment) {
  const KLine line(KPoint(0, 0, 0), KPoint(10, 0, 4));
  struct Case {
    KPoint q;
    bool hit;
    float z;
  };
  const Case cases[] = {
      {{5, 0.3f, 99}, true, 2},     {{5, -0.49f, -7}, true, 2},
      {{5, 0.5f, 0}, false, 0},                              // exactly tol away: not strictly below
      {{10.4f, 0, 0}, true, 4.16f},                          // e = 1.04
      {{15, 0, 0}, true, 6},                                 // e = 1.5 = 1 + tol, inclusive
      {{15.1f, 0, 0}, false, 0},    {{-5, 0, 0}, true, -2},  // e = -0.5 = -tol, inclusive
      {{-6, 0, 0}, false, 0},       {{0, 0, 0}, true, 0},
      {{10, 0, 0}, true, 4},
  };
  for (const Case& c : cases) {
    float z = 123;
    EXPECT_EQ(line.HitTest(c.q, 0.5f, z), c.hit) << c.q.x << "," << c.q.y;
    EXPECT_FLOAT_EQ(z, c.hit ? c.z : 123) << c.q.x << "," << c.q.y;
  }
}

TEST(KLineTest, SlantedSegmentAndDegenerateSegment) {
  const KLine slanted(KPoint(1, 1, 10), KPoint(4, 5, 20));  // length 5 in x/y
  float z = 0;
  EXPECT_TRUE(slanted.HitTest(KPoint(2.5f, 3, 0), 0.1f, z));
  EXPECT_FLOAT_EQ(z, 15);
  EXPECT_FALSE(slanted.HitTest(KPoint(2.5f + 0.8f, 3 - 0.6f, 0), 0.1f, z));   // 1 off the line
  EXPECT_TRUE(slanted.HitTest(KPoint(2.5f + 0.08f, 3 - 0.06f, 0), 0.2f, z));  // 0.1 off the line

  // Ends that coincide in x/y are never hit, not even at the point itself.
  const KLine vertical(KPoint(1, 1, 0), KPoint(1, 1, 5));
  z = 7;
  EXPECT_FALSE(vertical.HitTest(KPoint(1, 1, 0), 1.0f, z));
  EXPECT_FALSE(vertical.HitTest(KPoint(1, 1, 3), 100.0f, z));
  EXPECT_EQ(z, 7);
}

}  // namespace
