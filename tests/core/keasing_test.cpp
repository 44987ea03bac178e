/*
 * Checks the easing curves, which map a time from 0 to 1 to an eased value by a type number and
 * three parameters. One test holds single values against numbers worked out by hand, one sweeps
 * the parameters to see that the ends stay at 0 and 1, and one checks which parameters a type uses
 * and their ranges. Types 1 to 3 are plain easing and use the first parameter alone; types 4 to 6
 * bounce and use all three.
 */
#include "core/keasing.h"

#include <gtest/gtest.h>

namespace {

TEST(EasingTest, CurvesAtKnownPoints) {
  // An in-out curve runs the out curve at half size, then the in curve: type 3 at 0.25 is half of
  // type 2 at 0.5, 0.125, and at 0.75 it is 0.5 + 0.75 / 2 = 0.875. Type 5 mirrors type 4: at 1/3
  // it is 1 less the 1/3 that type 4 gives at 2/3.
  const struct {
    const char* name;
    int type;
    float t, p1, p2, p3;
    // With 1.5 bounces the first rise takes 1/4 and a full bounce 1/2, so time 1 falls in the
    // middle of the bounce begun at 3/4, whose dip is at 0.75.
    float expected;
  } cases[] = {
      {"ease in, p1 0", 1, 0.3f, 0, 0, 0, 0.3f},
      {"ease out, p1 0", 2, 0.3f, 0, 0, 0, 0.3f},
      {"ease in, p1 1", 1, 0.5f, 1, 0, 0, 0.75f},
      {"ease out, p1 1", 2, 0.5f, 1, 0, 0, 0.25f},
      {"ease in, p1 -1", 1, 0.5f, -1, 0, 0, 0.25f},
      {"ease in-out, first half", 3, 0.25f, 1, 0, 0, 0.125f},
      {"ease in-out, middle takes the first half", 3, 0.5f, 1, 0, 0, 0.5f},
      {"ease in-out, second half", 3, 0.75f, 1, 0, 0, 0.875f},
      // No bounce: d^3 for d the eased time.
      {"bounce in, p1 0", 4, 0.25f, 0, 0, 0, 0.015625f},
      {"bounce in, p1 0, time eased toward t^3", 4, 0.5f, 0, -1, 0, 0.001953125f},
      {"bounce in, p1 0, time eased toward (t-1)^3+1", 4, 0.5f, 0, 1, 0, 0.669921875f},
      // One bounce: the first half-bounce ends at 1/3, the dip is at 2/3.
      {"bounce in, top of the first rise", 4, 1.0f / 3, 1, 0, 0, 1.0f},
      {"bounce in, middle of the bounce", 4, 2.0f / 3, 1, 0, 0, 1.0f / 3},
      {"bounce in, end", 4, 1.0f, 1, 0, 0, 1.0f},
      {"bounce in, heights eased up", 4, 2.0f / 3, 1, 0, 1, 1.0f / 27},
      {"bounce in, heights eased down", 4, 2.0f / 3, 1, 0, -1, 19.0f / 27},
      {"bounce in, 1.5 bounces end in a dip", 4, 1.0f, 1.5f, 0, 0, 0.75f},
      {"bounce out mirrors bounce in", 5, 1.0f / 3, 1, 0, 0, 2.0f / 3},
      {"bounce out, p1 0", 5, 0.75f, 0, 0, 0, 1 - 0.015625f},
      {"bounce in-out, middle", 6, 0.5f, 1, 0, 0, 0.5f},
      {"bounce in-out, first half", 6, 1.0f / 6, 1, 0, 0, 0.5f * (2.0f / 3)},
      {"bounce in-out, second half", 6, 5.0f / 6, 1, 0, 0, 0.5f + 0.5f * (1.0f / 3)},
      {"unknown type 7", 7, 0.3f, 1, 1, 1, 0.3f},
      {"unknown type -1", -1, 0.3f, 1, 1, 1, 0.3f},
      {"none", 0, 0.3f, 1, 1, 1, 0.3f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(EaseValue(c.type, c.t, c.p1, c.p2, c.p3), c.expected, 2e-6f);
  }
}

TEST(EasingTest, EveryCurveStartsAtZeroAndEndsAtOne) {
  for (int type = 0; type <= 6; ++type) {
    for (float p2 : {-1.0f, -0.4f, 0.0f, 0.7f, 1.0f}) {
      for (float p3 : {-1.0f, 0.0f, 0.5f, 1.0f}) {
        const bool bounce = type >= 4;
        // The bounce counts are whole, because a count such as 1.5 ends in a dip and not at 1.
        for (float p1 : bounce ? std::initializer_list<float>{0, 1, 2, 3, 7, 20}
                               : std::initializer_list<float>{-1, -0.5f, 0, 0.3f, 1}) {
          SCOPED_TRACE(testing::Message()
                       << "type " << type << " p " << p1 << " " << p2 << " " << p3);
          // The bounces find their last bounce through float steps, so
          // they land on 1 within a few float roundings.
          const float tolerance = bounce ? 1e-5f : 0.0f;
          // A tolerance of 0 asks for exact equality, so the plain curves may not round at either
          // end.
          EXPECT_NEAR(EaseValue(type, 0.0f, p1, p2, p3), 0.0f, tolerance);
          EXPECT_NEAR(EaseValue(type, 1.0f, p1, p2, p3), 1.0f, tolerance);
        }
      }
    }
  }
}

TEST(EasingTest, ParameterRangesFollowTheType) {
  const struct {
    int type;
    bool uses1;
    float min1, max1;
    bool uses23;
    float min23, max23;
  } cases[] = {
      {-1, false, 0, 0, false, 0, 0}, {0, false, 0, 0, false, 0, 0}, {1, true, -1, 1, false, 0, 0},
      {2, true, -1, 1, false, 0, 0},  {3, true, -1, 1, false, 0, 0}, {4, true, 0, 20, true, -1, 1},
      {5, true, 0, 20, true, -1, 1},  {6, true, 0, 20, true, -1, 1}, {7, false, 0, 0, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(EasingUsesParam1(c.type), c.uses1);
    EXPECT_EQ(EasingParam1Min(c.type), c.min1);
    EXPECT_EQ(EasingParam1Max(c.type), c.max1);
    // The second and third parameters share one expected flag and range, as a type uses both or
    // neither.
    EXPECT_EQ(EasingUsesParam2(c.type), c.uses23);
    EXPECT_EQ(EasingUsesParam3(c.type), c.uses23);
    EXPECT_EQ(EasingParam2Min(c.type), c.min23);
    EXPECT_EQ(EasingParam3Min(c.type), c.min23);
    EXPECT_EQ(EasingParam2Max(c.type), c.max23);
    EXPECT_EQ(EasingParam3Max(c.type), c.max23);
  }
}

}  // namespace
