#include "core/kpoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "core/kmatrix.h"
#include "core/kvector.h"
#include "expectpoint.h"

namespace {

const float kTol = KPoint::Tolerance;

TEST(KPointTest, StartsAtOriginAndDoesArithmetic) {
  KPoint origin;
  ExpectPoint(origin, 0, 0, 0);
  KPoint array[3];
  for (const KPoint& p : array) ExpectPoint(p, 0, 0, 0);

  const KPoint a(1, 2, 3), b(0.5f, -1, 4);
  ExpectPoint(a - b, 0.5f, 3, -1);
  ExpectPoint(a + b, 1.5f, 1, 7);
  ExpectPoint(a * 2, 2, 4, 6);
  ExpectPoint(a + KVector(1, 1, 1), 2, 3, 4);
  ExpectPoint(a - KVector(1, 1, 1), 0, 1, 2);
  KPoint c = a;
  c += b;
  ExpectPoint(c, 1.5f, 1, 7);
  c -= b;
  ExpectPoint(c, 1, 2, 3);
  c *= -0.5f;
  ExpectPoint(c, -0.5f, -1, -1.5f);
}

TEST(KPointTest, EqualityUsesTheToleranceStrictly) {
  // The tolerance is 1e-15 held as a float.
  EXPECT_EQ(double(kTol), 1.0000000036274937e-15);
  struct Case {
    KPoint a, b;
    bool equal, unequal;
  };
  const Case cases[] = {
      {{1, 2, 3}, {1, 2, 3}, true, false},
      {{0, 0, 0}, {kTol / 2, 0, 0}, true, false},
      // Exactly the tolerance apart: neither equal nor unequal.
      {{0, 0, 0}, {kTol, 0, 0}, false, false},
      {{0, 0, 0}, {0, -kTol, 0}, false, false},
      {{0, 0, 0}, {0, 0, kTol}, false, false},
      {{0, 0, 0}, {0, 0, 2 * kTol}, false, true},
      {{0, 0, 0}, {kTol, 0, 2 * kTol}, false, true},
      {{1, 2, 3}, {1, 2, 3.0000002f}, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.b.x << " " << c.b.y << " " << c.b.z;
    EXPECT_EQ(c.a != c.b, c.unequal) << c.b.x << " " << c.b.y << " " << c.b.z;
    EXPECT_EQ(c.b == c.a, c.equal);
    EXPECT_EQ(c.b != c.a, c.unequal);
  }
}

TEST(KPointTest, GreaterIsDescendingWithToleranceOnXAndY) {
  struct Case {
    KPoint p, q;
    bool greater;
  };
  const Case cases[] = {
      {{2, 0, 0}, {1, 5, 5}, true},                                       // larger x wins
      {{1, 5, 5}, {2, 0, 0}, false},       {{1, 2, 0}, {1, 1, 9}, true},  // same x: larger y wins
      {{1, 1, 2}, {1, 1, 1}, true},      // same x, y: larger z wins
      {{1, 1, 1}, {1, 1, 1}, false},     // irreflexive
      {{kTol, 1, 0}, {0, 2, 0}, false},  // x within tolerance: y decides
      {{0, kTol, 1}, {0, 0, 0}, true},   // y within tolerance: z decides
      {{0, 0, kTol}, {0, 0, 0}, true},   // z is exact
      {{0, 0, kTol / 4}, {0, 0, 0}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.p > c.q, c.greater)
        << c.p.x << "," << c.p.y << "," << c.p.z << " > " << c.q.x << "," << c.q.y << "," << c.q.z;
}

TEST(KPointTest, ExactOrderSortsLikeGreaterAndIsAStrictWeakOrder) {
  // Points clustered within and around the tolerance, where the tolerant
  // operator> is intransitive.
  const float values[] = {0.0f, -0.0f, kTol / 2, kTol, 1.5f * kTol, 1.0f, -1.0f};
  std::vector<KPoint> points;
  for (float x : values)
    for (float y : values)
      for (float z : values) points.emplace_back(x, y, z);
  std::mt19937 random(7);
  std::shuffle(points.begin(), points.end(), random);

  KPointExactOrder less;
  for (const KPoint& a : points) {
    EXPECT_FALSE(less(a, a));
    for (const KPoint& b : points) {
      if (less(a, b)) EXPECT_FALSE(less(b, a));
      for (const KPoint& c : {points[0], points[1], points[2]})
        if (less(a, b) && less(b, c)) EXPECT_TRUE(less(a, c));
    }
  }
  std::sort(points.begin(), points.end(), less);
  for (size_t i = 1; i < points.size(); ++i) {
    const KPoint& p = points[i - 1];
    const KPoint& q = points[i];
    // Descending x, then y, then z.
    ASSERT_TRUE(p.x > q.x || (p.x == q.x && (p.y > q.y || (p.y == q.y && p.z >= q.z))));
  }
  // Where no two coordinates lie within the tolerance, both orders agree.
  const KPoint a(3, 1, 0), b(2, 9, 9), c(2, 1, 5), d(2, 1, -5);
  for (const KPoint* p : {&a, &b, &c, &d})
    for (const KPoint* q : {&a, &b, &c, &d}) EXPECT_EQ(KPoint::SortsBefore(*p, *q), *p > *q);
}

TEST(KPointTest, TransformDividesByTheAbsoluteW) {
  KMatrix identity;
  KMatrix moved;
  moved.Translate(1, 2, 3);
  KMatrix wZero;
  wZero.e[15] = 0;  // w = 0 for every point with a zero bottom row
  KMatrix wMinusTwo;
  wMinusTwo.e[15] = -2;
  KMatrix wTiny;
  wTiny.e[15] = kTol;  // not above the tolerance: multiplied by w

  struct Case {
    const KMatrix* m;
    KPoint in, out;
  };
  const Case cases[] = {
      {&identity, {1.5f, -2, 3}, {1.5f, -2, 3}},
      {&moved, {1, 1, 1}, {2, 3, 4}},
      {&wZero, {4, 5, 6}, {0, 0, 0}},
      {&wMinusTwo, {4, -6, 8}, {2, -3, 4}},
      {&wTiny, {1e15f, 0, 0}, {1e15f * kTol, 0, 0}},
  };
  for (const Case& c : cases) {
    const KPoint r = c.in.Transform(*c.m);
    ExpectPoint(r, c.out.x, c.out.y, c.out.z);
  }

  KMatrix turn;
  turn.RotateZ(90);
  const KPoint r = KPoint(1, 0, 0).Transform(turn);
  EXPECT_NEAR(r.x, 0, 1e-7);
  EXPECT_FLOAT_EQ(r.y, 1);
  EXPECT_FLOAT_EQ(r.z, 0);
}

}  // namespace
