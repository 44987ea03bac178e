#include "core/krotate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/kmatrix.h"

namespace {

KMatrix MatrixOf(const KRotate& r) {
  KMatrix m;
  m.RotateZ(r.z);
  m.RotateY(r.y);
  m.RotateX(r.x);
  return m;
}

void ExpectSameRotation(const KRotate& a, const KRotate& b) {
  const KMatrix ma = MatrixOf(a), mb = MatrixOf(b);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(ma.e[i], mb.e[i], 1e-5) << "element " << i;
}

void ExpectAngles(const KRotate& r, float x, float y, float z, float tol = 1e-4f) {
  EXPECT_NEAR(r.x, x, tol);
  EXPECT_NEAR(r.y, y, tol);
  EXPECT_NEAR(r.z, z, tol);
}

TEST(KRotateTest, SnapAngleCutsTowardZeroToTwentiethsOfADegree) {
  struct Case {
    float in, out;
  };
  const Case cases[] = {
      {12.37f, 12.35f}, {-12.37f, -12.35f}, {0.35f, 0.30f},  // 0.35f is 0.34999999...
      {-0.35f, -0.30f}, {5.0f, 5.0f},       {0.05f, 0.05f},     {0.049f, 0.0f},
      {-0.049f, 0.0f},  {359.99f, 359.95f}, {-720.0f, -720.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(KRotate::SnapAngle(c.in), c.out) << c.in;
  // Far beyond the int range of hundredths: no overflow, still a whole
  // number of hundredths.
  EXPECT_FLOAT_EQ(KRotate::SnapAngle(1e30f), 1e30f);
  KRotate r(12.37f, -0.35f, 5.0f);
  r.Snap();
  ExpectAngles(r, 12.35f, -0.30f, 5.0f, 0);
}

TEST(KRotateTest, UnwrapAngleShiftsIntoHalfOpenTurnAroundReference) {
  struct Case {
    float ref, in, out;
  };
  const Case cases[] = {
      {0, 180, -180},      {0, -180, -180}, {0, 540, -180},   {0, 190, -170},  {0, -190, 170},
      {0, 179.5f, 179.5f}, {0, 1000, -80},  {100, -100, 260}, {100, 280, -80}, {-170, 20, -340},
  };
  for (const Case& c : cases) {
    float a = c.in;
    KRotate::UnwrapAngle(c.ref, a);
    EXPECT_FLOAT_EQ(a, c.out) << "ref " << c.ref << " angle " << c.in;
  }
}

// The turn-by-turn loop, for the angles where it terminates quickly.
float UnwrapByTurns(float ref, float a) {
  while (a < double(ref) - 180) a = static_cast<float>(double(a) + 360);
  while (a >= double(ref) + 180) a = static_cast<float>(double(a) - 360);
  return a;
}

TEST(KRotateTest, UnwrapAngleMatchesTheTurnLoopBitForBitForNormalAngles) {
  const float refs[] = {0.0f, -179.95f, 0.1f, 33.3f, 725.25f, -1000.0f};
  for (float ref : refs)
    for (float step : {7.3f, 997.3f})  // near angles, and far ones reduced with fmod
      for (float a = -5000 * step; a < 5000 * step; a += step) {
        float got = a;
        KRotate::UnwrapAngle(ref, got);
        const float expected = UnwrapByTurns(ref, a);
        ASSERT_EQ(std::memcmp(&got, &expected, sizeof(float)), 0)
            << "ref " << ref << " angle " << a;
      }
}

TEST(KRotateTest, UnwrapAngleTerminatesForHugeAngles) {
  struct Case {
    float ref, in;
  };
  const Case inRange[] = {{0, 1e30f}, {0, -1e30f}, {10, 3.0e8f}, {-50, -123456789.0f}, {0, 1e7f}};
  for (const Case& c : inRange) {
    float a = c.in;
    KRotate::UnwrapAngle(c.ref, a);
    EXPECT_GE(a, c.ref - 180.0f) << c.in;
    EXPECT_LT(a, c.ref + 180.0f) << c.in;
    // Still the same direction: a whole number of turns away (in double).
    const double turns = (double(c.in) - a) / 360.0;
    if (std::fabs(c.in) < 1e9f) EXPECT_NEAR(turns, std::round(turns), 1e-3) << c.in;
  }
  // A reference so large that no float lies a turn away: returns anyway.
  float a = 0;
  KRotate::UnwrapAngle(1e30f, a);
  EXPECT_TRUE(std::isfinite(a));
  float inf = std::numeric_limits<float>::infinity();
  KRotate::UnwrapAngle(0, inf);  // must return
}

TEST(KRotateTest, MakeClosestPicksTheEquivalentTripleNearTheReference) {
  struct Case {
    KRotate ref, in, out;
  };
  const Case cases[] = {
      {{0, 0, 0}, {10, 20, 30}, {10, 20, 30}},
      {{0, 0, 0}, {370, -350, 720}, {10, 10, 0}},
      // x and z a half turn off: the flipped triple is nearer.
      {{0, 0, 0}, {170, 10, 170}, {-10, 170, -10}},
      {{0, 0, 0}, {0, 10, 95}, {-180, 170, -85}},  // 180 unwraps to -180
      // y more than 170 away from the reference nudges x by a degree.
      {{0, 0, 0}, {0, 175, 0}, {1, 175, 0}},
      {{0, 0, 0}, {0, 170, 0}, {0, 170, 0}},
      {{170, 0, 170}, {-170, 0, -170}, {190, 0, 190}},
  };
  for (const Case& c : cases) {
    KRotate r = c.in;
    KRotate::MakeClosest(c.ref, r);
    ExpectAngles(r, c.out.x, c.out.y, c.out.z);
  }
  // The flip keeps the rotation.
  KRotate flipped(170, 10, 170);
  KRotate::MakeClosest(KRotate(), flipped);
  ExpectSameRotation(flipped, KRotate(170, 10, 170));
}

TEST(KRotateTest, AddComposesAndStaysNearTheOldAngles) {
  KRotate r;
  r.Add(KRotate(10, 20, 30));
  ExpectAngles(r, 10, 20, 30);

  KRotate z(0, 0, 30);
  z.Add(KRotate(0, 0, 40));
  ExpectAngles(z, 0, 0, 70);

  // Past +180 the angle keeps growing instead of jumping to -170.
  KRotate wrap(0, 0, 170);
  wrap.Add(KRotate(0, 0, 20));
  ExpectAngles(wrap, 0, 0, 190);

  // A general composition equals the product of the two matrices.
  KRotate a(15, -25, 40), b(-30, 10, 5);
  KMatrix product = MatrixOf(a);
  product.Multiply(MatrixOf(b));
  a.Add(b);
  const KMatrix got = MatrixOf(a);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.e[i], product.e[i], 1e-5) << i;
}

TEST(KRotateTest, RotateStepsTheFirstLargeAxisThenAddsTheRestAndSnaps) {
  struct Step {
    float x, y, z;
  };
  struct Case {
    KRotate start;
    KPoint delta;
    std::vector<Step> adds;  // the steps Rotate must take, before snapping
  };
  const Case cases[] = {
      {{}, {7, 1, 0}, {{2, 0, 0}, {2, 0, 0}, {2, 0, 0}, {1, 1, 0}}},
      {{}, {-5, 0, 3}, {{-2, 0, 0}, {-2, 0, 0}, {-1, 0, 3}}},
      {{}, {1, 5, 9}, {{0, 2, 0}, {0, 2, 0}, {1, 1, 9}}},  // x small: y is stepped, z is not
      {{}, {0.5f, 1, 4.5f}, {{0, 0, 2}, {0, 0, 2}, {0.5f, 1, 0.5f}}},
      {{10, 20, 30}, {1, 1, 1}, {{1, 1, 1}}},
      {{10, 20, 30}, {2, -2, 2}, {{2, -2, 2}}},  // exactly 2 is not stepped
  };
  for (const Case& c : cases) {
    KRotate expected = c.start;
    for (const Step& s : c.adds) expected.Add(KRotate(s.x, s.y, s.z));
    expected.Snap();
    KRotate got = c.start;
    got.Rotate(c.delta);
    EXPECT_EQ(got.x, expected.x) << c.delta.x << "," << c.delta.y << "," << c.delta.z;
    EXPECT_EQ(got.y, expected.y);
    EXPECT_EQ(got.z, expected.z);
  }
  KRotate r;
  r.Rotate(KPoint(7, 0, 0));
  ExpectAngles(r, 7, 0, 0, 0.051f);
  // An increment too large to step off returns.
  KRotate huge;
  huge.Rotate(KPoint(std::numeric_limits<float>::infinity(), 0, 0));
}

}  // namespace
