/*
 * Pins the arithmetic of a point with integer coordinates, including scaling by a float and
 * rotation about a centre. Fractions are cut toward zero, so positive and negative inputs give
 * mirrored results.
 */
#include "core/kpoint2.h"

#include <gtest/gtest.h>

#include <climits>

#include "core/kvector2.h"

namespace {

TEST(KPoint2Test, ComparesAndAddsComponentwise) {
  EXPECT_FALSE(KPoint2(1, 2) != KPoint2(1, 2));
  EXPECT_TRUE(KPoint2(1, 2) != KPoint2(1, 3));
  EXPECT_TRUE(KPoint2(0, 2) != KPoint2(1, 2));
  KPoint2 p(1, 2);
  p += KVector2(10, 20);
  EXPECT_EQ(p, KPoint2(11, 22));
  p += KPoint2(-1, -2);
  EXPECT_EQ(p, KPoint2(10, 20));
  p -= KVector2(3, 4);
  EXPECT_EQ(p, KPoint2(7, 16));
  p -= KPoint2(7, 16);
  EXPECT_EQ(p, KPoint2(0, 0));
}

TEST(KPoint2Test, ScalingTruncatesTowardZero) {
  struct Case {
    KPoint2 in;
    float f;
    KPoint2 out;
  };
  // 7 * 1.9 is about 13.3 and gives 13, and -7 gives -13, where rounding down would give -14. 999
  // * 0.001f stays just below 1 and gives 0.
  const Case cases[] = {
      {{3, -3}, 0.5f, {1, -1}},       {{7, -7}, 1.9f, {13, -13}},
      {{1000, 1000}, 0.001f, {1, 1}},  // 0.001f is just above 0.001
      {{999, -999}, 0.001f, {0, 0}},  {{INT_MAX, INT_MIN}, 2.0f, {INT_MAX, INT_MIN}},  // saturates
  };
  for (const Case& c : cases) {
    KPoint2 p = c.in;
    p *= c.f;
    EXPECT_EQ(p, c.out) << c.in.x << "," << c.in.y << " * " << c.f;
  }
}

TEST(KPoint2Test, RotateAboutACentre) {
  struct Case {
    KPoint2 in, centre;
    float degrees;
    KPoint2 out;
  };
  // A positive angle turns +x toward -y. In the third case the offset from the centre, (1000, 0),
  // turns to (0, -1000), and adding the centre back gives (100, -900).
  const Case cases[] = {
      {{1000, 0}, {0, 0}, 90, {0, -1000}},
      {{0, 1000}, {0, 0}, 90, {1000, 0}},
      {{1100, 100}, {100, 100}, 90, {100, -900}},
      {{1000, 0}, {0, 0}, 180, {-1000, 0}},
      {{1000, 0}, {0, 0}, 0, {1000, 0}},
      // 1000 * cos 45 = 707.1...: truncated toward zero on both axes.
      {{1000, 0}, {0, 0}, 45, {707, -707}},
      {{1000, 0}, {0, 0}, -45, {707, 707}},
  };
  for (const Case& c : cases) {
    KPoint2 p = c.in;
    p.Rotate(c.centre, c.degrees);
    EXPECT_EQ(p, c.out) << c.in.x << "," << c.in.y << " by " << c.degrees << " -> " << p.x << ","
                        << p.y;
  }
}

}  // namespace
