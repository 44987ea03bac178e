/*
 * Checks the integer 2D vector: its components as the difference of two points, a length that
 * holds where 32-bit squares would overflow, and an angle in degrees. Both tests run a table of
 * inputs with expected results.
 */
#include "core/kvector2.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "core/kpoint2.h"

namespace {

TEST(KVector2Test, SetAndLength) {
  KVector2 v;
  // The first point minus the second: (5, 7) - (2, 3) = (3, 4), whose length is 5.
  v.Set(KPoint2(5, 7), KPoint2(2, 3));
  EXPECT_EQ(v.x, 3);
  EXPECT_EQ(v.y, 4);
  EXPECT_FLOAT_EQ(v.Length(), 5);
  struct Case {
    KVector2 v;
    double length;
  };
  // Squares beyond 2^31 (from |x| = 46341 on) must not overflow.
  const Case cases[] = {
      {{0, 0}, 0},
      {{-3, -4}, 5},
      {{46341, 0}, 46341},
      {{100000, 100000}, 141421.35623730951},
      {{-100000, 0}, 100000},
      {{INT_MIN, INT_MIN}, 3037000499.97605},
      {{INT_MAX, INT_MIN}, 3037000499.97605},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(c.v.Length(), float(c.length)) << c.v.x << "," << c.v.y;
}

TEST(KVector2Test, AngleInDegreesSignedByY) {
  struct Case {
    KVector2 v;
    float degrees;
  };
  const Case cases[] =
      {
          {{10, 0}, 0},          {{0, 10}, 90},          {{-10, 0}, 180},
          {{0, -10}, 270},       {{5, 5}, 45},           {{5, -5}, 315},
          {{-5, -5}, 225},       {{100000, 100000}, 45}, {{0, 0}, 0},  // zero vector: 0 by choice
          {{16777217, 0}, 0},  // float length rounds below x: still 0, not NaN
          {{-16777217, 0}, 180},
      };
  for (const Case& c : cases) {
    const float angle = c.v.GetAngle();
    EXPECT_NEAR(angle, c.degrees, 1e-4) << c.v.x << "," << c.v.y;
    // An angle of -0.00001 would pass the tolerance for an expected 0, so the range is checked
    // apart from it.
    EXPECT_GE(angle, 0.0f);
    EXPECT_LT(angle, 360.0f);
  }
}

}  // namespace
