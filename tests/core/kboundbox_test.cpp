/*
 * Checks a box kept as its Min and Max corners, which widen to hold the points and boxes added.
 * Set makes the box a single point and Add grows it from there, so a test calls Set before the
 * first Add.
 */
#include "core/kboundbox.h"

#include <gtest/gtest.h>

#include "expectpoint.h"

namespace {

TEST(KBoundBoxTest, GrowsByPointsAndBoxes) {
  KBoundBox box;
  ExpectPoint(box.Min, 0, 0, 0);
  ExpectPoint(box.Max, 0, 0, 0);
  box.Set(KPoint(1, 2, 3));
  box.Add(KPoint(-1, 5, 0));
  // Each axis widens apart: from (1, 2, 3) and (-1, 5, 0), x runs from -1 to 1, y from 2 to 5 and
  // z from 0 to 3, so neither corner is a point that was added.
  ExpectPoint(box.Min, -1, 2, 0);
  ExpectPoint(box.Max, 1, 5, 3);
  ExpectPoint(box.GetSize(), 2, 3, 3);
  ExpectPoint(box.GetCenter(), 0, 3.5f, 1.5f);
  box.Add(KPoint(0, 3, 1));  // inside: no change
  ExpectPoint(box.Min, -1, 2, 0);
  ExpectPoint(box.Max, 1, 5, 3);

  KBoundBox other;
  other.Set(KPoint(0, 0, 10));
  other.Add(KPoint(4, 1, 11));
  box.Add(other);
  ExpectPoint(box.Min, -1, 0, 0);
  ExpectPoint(box.Max, 4, 5, 11);
  // Set starts over, whatever the box held.
  box.Set(KPoint(-7, -8, -9));
  ExpectPoint(box.Min, -7, -8, -9);
  ExpectPoint(box.Max, -7, -8, -9);
}

TEST(KBoundBoxTest, ContainsXYIncludesTheBoundsAndIgnoresZ) {
  KBoundBox box;
  box.Set(KPoint(0, 0, 0));
  box.Add(KPoint(2, 1, 1));
  struct Case {
    KPoint p;
    bool inside;
  };
  const Case cases[] = {
      {{1, 0.5f, 0.5f}, true},      {{0, 0, 0}, true},        {{2, 1, 0}, true},
      {{2, 0.5f, -100}, true},      {{1, 1, 100}, true},      {{2.0001f, 0.5f, 0}, false},
      {{-0.0001f, 0.5f, 0}, false}, {{1, 1.0001f, 0}, false}, {{1, -0.0001f, 0}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(box.ContainsXY(c.p), c.inside) << c.p.x << "," << c.p.y << "," << c.p.z;
}

TEST(KBoundBoxTest, CornersInOrder) {
  KBoundBox box;
  box.Set(KPoint(-1, -2, -3));
  box.Add(KPoint(1, 2, 3));
  KPoint corners[8];
  box.GetCorners(corners);
  // The corners go round the Min z face from Min, then round the Max z face the same way, so
  // corner i + 4 differs from corner i in z alone.
  const float expected[8][3] = {{-1, -2, -3}, {1, -2, -3}, {1, 2, -3}, {-1, 2, -3},
                                {-1, -2, 3},  {1, -2, 3},  {1, 2, 3},  {-1, 2, 3}};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    ExpectPoint(corners[i], expected[i][0], expected[i][1], expected[i][2]);
  }
}

}  // namespace
