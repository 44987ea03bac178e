/*
 * Pins how a plane is built and how points and lines are measured against it. Building from three
 * points stores them, while building from a point and a normal leaves the stored points alone.
 * Either way a, b, c and d keep the length of the normal they came from and Normal has length 1,
 * so the side tests depend on that length but distances do not.
 */
#include "core/kplane.h"

#include <gtest/gtest.h>

#include "expectpoint.h"

namespace {

TEST(KPlaneTest, ThroughThreePoints) {
  KPlane plane;
  plane.Set(KPoint(0, 0, 0), KPoint(1, 0, 0), KPoint(0, 1, 0));
  EXPECT_EQ(plane.a, 0);
  EXPECT_EQ(plane.b, 0);
  // (0,1,0) x (1,0,0) = (0,0,-1), so the order of the points decides which side is the front.
  EXPECT_EQ(plane.c, -1);
  EXPECT_EQ(plane.d, 0);
  EXPECT_EQ(plane.Normal.z, -1);
  EXPECT_TRUE(plane.IsInFront(KPoint(0, 0, -1)));
  EXPECT_FALSE(plane.IsInFront(KPoint(0, 0, 1)));
  // A point on the plane counts as in front.
  EXPECT_TRUE(plane.IsInFront(KPoint(5, 5, 0)));
  EXPECT_TRUE(plane.Contains(KPoint(5, 5, 0)));
  ExpectPoint(plane.Points[1], 1, 0, 0);

  // A plane off the origin: every point it was built from lies on it, and
  // (a, b, c) = (p3 - p1) x (p2 - p1).
  const KPoint p1(1, 2, 3), p2(4, -1, 2), p3(0, 5, -2);
  plane.Set(p1, p2, p3);
  EXPECT_DOUBLE_EQ(plane.a, -18);  // (-1,3,-5) x (3,-3,-1)
  EXPECT_DOUBLE_EQ(plane.b, -16);
  EXPECT_DOUBLE_EQ(plane.c, -6);
  for (const KPoint& p : {p1, p2, p3}) EXPECT_TRUE(plane.Contains(p));
  EXPECT_NEAR(plane.Normal.Length(), 1, 1e-6);
}

TEST(KPlaneTest, ThroughPointAndNormalKeepsTheRawCoefficients) {
  KPlane plane;
  // Gives Points known values, so that the check below can tell whether the second Set changed
  // them.
  plane.Set(KPoint(9, 9, 9), KPoint(8, 8, 8), KPoint(7, 7, 6));
  plane.Set(KPoint(0, 0, 1), KVector(0, 0, 2));
  EXPECT_EQ(plane.c, 2);
  EXPECT_EQ(plane.d, -2);
  EXPECT_EQ(plane.Normal.z, 1);
  ExpectPoint(plane.Points[0], 9, 9, 9);  // untouched
  // The raw value is 2 * 4 - 2 = 6; divided by the normal's length 2 it is 3.
  EXPECT_FLOAT_EQ(plane.Distance(KPoint(7, 7, 4)), 3);
  EXPECT_FLOAT_EQ(plane.Distance(KPoint(0, 0, -1)), -2);
  EXPECT_TRUE(KPlane::IsPointInFront(plane.a, plane.b, plane.c, plane.d, KPoint(0, 0, 1.5f)));
  EXPECT_FALSE(KPlane::IsPointInFront(plane.a, plane.b, plane.c, plane.d, KPoint(0, 0, 0.5f)));
}

TEST(KPlaneTest, SideTestsUseTheToleranceOnTheRawValue) {
  KPlane plane;
  plane.Set(KPoint(0, 0, 0), KVector(0, 0, 1));
  struct Case {
    float z;
    bool inFront, contains;
  };
  const Case cases[] = {
      {0, true, true},         {5e-16f, true, true}, {-5e-16f, true, true}, {2e-15f, true, false},
      {-2e-15f, false, false}, {-1, false, false},   {1, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plane.IsInFront(KPoint(3, 4, c.z)), c.inFront) << c.z;
    EXPECT_EQ(plane.Contains(KPoint(3, 4, c.z)), c.contains) << c.z;
  }
  // The coefficients are not normalised: a long normal scales the value.
  plane.Set(KPoint(0, 0, 0), KVector(0, 0, 10));
  // 10 * 5e-16 = 5e-15 is outside the tolerance, though the same point passed with the unit
  // normal.
  EXPECT_FALSE(plane.Contains(KPoint(0, 0, 5e-16f)));
  EXPECT_FALSE(plane.IsInFront(KPoint(0, 0, -5e-16f)));
}

TEST(KPlaneTest, IntersectAndProject) {
  KPlane ground;
  ground.Set(KPoint(0, 0, 0), KVector(0, 0, 1));
  ExpectPoint(ground.Intersect(KPoint(0, 0, 1), KPoint(0, 0, -1)), 0, 0, 0);
  // The raw values are 3 and -1, so t = 1 / 4 from the second point: (0,0,-1) + (2,4,4) / 4.
  ExpectPoint(ground.Intersect(KPoint(2, 4, 3), KPoint(0, 0, -1)), 0.5f, 1, 0);
  // Beyond the segment too: it is a line.
  ExpectPoint(ground.Intersect(KPoint(1, 1, 2), KPoint(2, 2, 4)), 0, 0, 0);
  // Parallel: t is the numerator, -(B's value) = -2.
  ExpectPoint(ground.Intersect(KPoint(1, 0, 2), KPoint(0, 0, 2)), -2, 0, 2);

  KPlane lifted;
  lifted.Set(KPoint(0, 0, 1), KVector(0, 0, 5));
  // The normal's length of 5 must cancel out, or the point would land off the plane.
  ExpectPoint(lifted.Project(KPoint(3, 4, 7)), 3, 4, 1);
  KPlane slanted;
  slanted.Set(KPoint(0, 0, 0), KVector(1, 1, 0));
  ExpectPoint(slanted.Project(KPoint(2, 0, 5)), 1, -1, 5);
}

}  // namespace
