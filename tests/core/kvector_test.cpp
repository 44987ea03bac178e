/*
 * Checks the float 3D vector: sums, products, scaling to unit length, comparison within a
 * tolerance, and the angle to +X in degrees. ExpectVector compares a result by component, and the
 * table tests hold the edge values where rounding or a zero vector decides the outcome.
 */
#include "core/kvector.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/kpoint.h"

namespace {

void ExpectVector(const KVector& v, float x, float y, float z) {
  EXPECT_FLOAT_EQ(v.x, x);
  EXPECT_FLOAT_EQ(v.y, y);
  EXPECT_FLOAT_EQ(v.z, z);
}

TEST(KVectorTest, ArithmeticAndProducts) {
  KVector v(1, 2, 3);
  ExpectVector(-v, -1, -2, -3);
  v += KVector(1, 1, 1);
  ExpectVector(v, 2, 3, 4);
  v -= KVector(2, 2, 2);
  ExpectVector(v, 0, 1, 2);
  v *= 3;
  ExpectVector(v, 0, 3, 6);

  KVector d;
  d.Set(KPoint(5, 5, 5), KPoint(1, 2, 3));  // from b to a
  ExpectVector(d, 4, 3, 2);

  KVector z;
  z.Cross(KVector(1, 0, 0), KVector(0, 1, 0));
  ExpectVector(z, 0, 0, 1);
  KVector c;
  c.Cross(KVector(1, 2, 3), KVector(4, 5, 6));
  // By component: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6, 1*5 - 2*4 = -3.
  ExpectVector(c, -3, 6, -3);
  EXPECT_FLOAT_EQ(KVector(1, 2, 3).Dot(KVector(4, 5, 6)), 32);
  EXPECT_FLOAT_EQ(KVector(3, 4, 12).Length(), 13);
}

TEST(KVectorTest, CrossIsFormedInDoublePrecision) {
  // 16777217 * 16777215 - 16777216 * 16777216 = -1 exactly; float products
  // would cancel to 0.
  KVector c;
  c.Cross(KVector(0, 4097, 4096), KVector(0, 4096, 4095));
  EXPECT_FLOAT_EQ(c.x, 4097.0f * 4095 - 4096.0f * 4096);
  EXPECT_EQ(c.x, -1.0f);
}

TEST(KVectorTest, NormalizeKeepsZeroAndScalesToUnitLength) {
  KVector zero;
  zero.Normalize();
  ExpectVector(zero, 0, 0, 0);
  KVector v(3, 0, 4);
  v.Normalize();
  ExpectVector(v, 0.6f, 0, 0.8f);
  // The square of 1e-30 is 1e-60, below the smallest float, so a length summed in float would be 0
  // and the vector would look like the zero vector above.
  KVector tiny(1e-30f, 0, 0);
  tiny.Normalize();
  EXPECT_FLOAT_EQ(tiny.x, 1);
}

TEST(KVectorTest, InequalityUsesTheToleranceStrictly) {
  const float tol = KVector::Tolerance;
  EXPECT_EQ(double(tol), 1.0000000116860974e-7);
  struct Case {
    KVector b;
    bool unequal;
  };
  // A difference of exactly the tolerance still counts as equal; twice the tolerance does not.
  const Case cases[] = {
      {{0, 0, 0}, false},      {{tol, 0, 0}, false}, {{0, -tol, 0}, false},
      {{0, 0, 2 * tol}, true}, {{1, 0, 0}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KVector() != c.b, c.unequal) << c.b.x << " " << c.b.y << " " << c.b.z;
    EXPECT_EQ(c.b != KVector(), c.unequal);
  }
}

TEST(KVectorTest, AngleToPlusXSignedByY) {
  struct Case {
    KVector v;
    float degrees;
  };
  // The angle is measured in space, with the sign of y choosing the half: (1, -1, 1.4142135) has
  // length 2, so its cosine is 0.5 and 60 degrees becomes 360 - 60 = 300.
  const Case cases[] = {
      {{1, 0, 0}, 0},       {{0, 1, 0}, 90},
      {{-1, 0, 0}, 180},    {{0, -1, 0}, 270},
      {{1, 1, 0}, 45},      {{1, -1, 0}, 315},
      {{5, 0, 0}, 0},       {{0, 0, 7}, 90},
      {{1, 0, 1}, 45},      {{1, -1, 1.4142135f}, 300},
      {{0, 0, 0}, 0},        // zero vector: 0 by choice
      {{1, -1e-10f, 0}, 0},  // just below +X wraps to 0, not 360
  };
  for (const Case& c : cases) {
    const float angle = c.v.GetAngle();
    EXPECT_NEAR(angle, c.degrees, 1e-4) << c.v.x << " " << c.v.y << " " << c.v.z;
    EXPECT_GE(angle, 0.0f);
    EXPECT_LT(angle, 360.0f);
  }
}

}  // namespace
