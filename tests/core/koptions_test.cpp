/*
 * Pins the option defaults and the snapping of a triple to a step. SnapWith builds a fresh
 * KOptions for each call, so the snapping cases never touch the shared object behind GetOptions.
 * The expected values follow whole thousandths: value and step are both cut to integers, and the
 * value then drops to a multiple of the step, toward zero.
 */
#include "core/koptions.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

void ExpectDefaults(const KOptions& o) {
  EXPECT_TRUE(o.showFrameDots);
  EXPECT_TRUE(o.showKeyFrameLabels);
  EXPECT_EQ(o.motionLength, 100);
  EXPECT_EQ(o.rotateSnap, 5.0f);
  EXPECT_EQ(o.moveSnap, 0.1f);
  EXPECT_EQ(o.scaleSnap, 0.1f);
  EXPECT_FALSE(o.snap);
  EXPECT_TRUE(o.showRenderingRegion);
  EXPECT_FALSE(o.useBackgroundSceneColor);
  EXPECT_FALSE(o.exportHiddenObjects);
  EXPECT_EQ(o.createObjectOptions, 0);
  EXPECT_EQ(o.defaultSceneBackgroundColor, 0);
}

TEST(OptionsTest, OneObjectWithTheDefaults) {
  // Passes only while nothing earlier in the same process has changed the shared options.
  ExpectDefaults(GetOptions());
  ExpectDefaults(KOptions());
  EXPECT_EQ(&GetOptions(), &GetOptions());
}

TEST(OptionsTest, SnapOffReturnsTheTripleBitForBit) {
  KOptions o;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const KPoint p(0.25f, -0.0f, nan);
  for (const KPoint& r : {o.SnapMove(p), o.SnapScale(p), o.SnapRotate(p)}) {
    // Compared as bits, because NaN equals nothing, itself included, and -0.0f equals 0.0f: a
    // float comparison would fail on z and miss a lost sign on y.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(r.x), std::bit_cast<std::uint32_t>(p.x));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(r.y), std::bit_cast<std::uint32_t>(p.y));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(r.z), std::bit_cast<std::uint32_t>(p.z));
  }
}

enum Kind { kMove, kScale, kRotate };

KPoint SnapWith(Kind kind, float step, const KPoint& p) {
  KOptions o;
  // Snapping is off by default, and without this the triple would come back unchanged.
  o.snap = true;
  // Only the kind under test gets the step; the others must not be used.
  o.moveSnap = o.scaleSnap = o.rotateSnap = 1000.0f;
  switch (kind) {
    case kMove:
      o.moveSnap = step;
      return o.SnapMove(p);
    case kScale:
      o.scaleSnap = step;
      return o.SnapScale(p);
    case kRotate:
      o.rotateSnap = step;
      return o.SnapRotate(p);
  }
  return p;
}

// Rotating -7.5 by a step of 5 shows the direction: -7500 / 5000 is cut to -1, giving -5, where
// rounding down would give -10.
TEST(OptionsTest, SnapsTowardZeroInThousandths) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    Kind kind;
    float step;
    KPoint in;
    KPoint out;
    // clang-format off
  } cases[] = {
      {"move 0.1", kMove, 0.1f, {0.25f, -0.25f, 0.0999f}, {0.2f, -0.2f, 0.0f}},
      {"move 0.001 keeps thousandths", kMove, 0.001f, {1.2345f, -1.2345f, 0.0009f}, {1.234f, -1.234f, 0.0f}},
      {"rotate 5", kRotate, 5.0f, {12.9f, -7.5f, 360.0f}, {10.0f, -5.0f, 360.0f}},
      {"scale 0.25", kScale, 0.25f, {1.3f, 0.74f, -0.26f}, {1.25f, 0.5f, -0.25f}},
      // Components outside the int range of thousandths saturate; NaN is 0.
      {"move beyond the int range", kMove, 0.1f, {1e10f, -inf, nan}, {2147483.6f, -2147483.6f, 0.0f}},
      // The lowest int over a step of -1 thousandth needs 64 bits.
      {"negative step", kMove, -0.001f, {-1e10f, 2.5f, -0.0025f}, {-2147483.648f, 2.5f, -0.002f}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const KPoint r = SnapWith(c.kind, c.step, c.in);
    EXPECT_FLOAT_EQ(r.x, c.out.x);
    EXPECT_FLOAT_EQ(r.y, c.out.y);
    EXPECT_FLOAT_EQ(r.z, c.out.z);
  }
}

// A step that has no whole thousandth would divide by zero: that kind is
// left unsnapped.
TEST(OptionsTest, StepBelowOneThousandthLeavesTheTripleUnchanged) {
  const KPoint p(1.23456f, -7.5f, 0.0004f);
  // 0.0009f is 0.9 thousandths, which is cut to 0 with either sign; NaN counts as 0 too.
  for (float step : {0.0009f, 0.0f, -0.0009f, std::numeric_limits<float>::quiet_NaN()}) {
    for (Kind kind : {kMove, kScale, kRotate}) {
      SCOPED_TRACE(testing::Message() << "step " << step << " kind " << kind);
      const KPoint r = SnapWith(kind, step, p);
      // Exact on purpose: a trip through thousandths would turn 1.23456 into 1.234.
      EXPECT_EQ(r.x, p.x);
      EXPECT_EQ(r.y, p.y);
      EXPECT_EQ(r.z, p.z);
    }
  }
  // A huge step saturates too and snaps everything in range to 0.
  const KPoint r = SnapWith(kMove, 1e12f, p);
  EXPECT_EQ(r.x, 0.0f);
  EXPECT_EQ(r.y, 0.0f);
}

}  // namespace
