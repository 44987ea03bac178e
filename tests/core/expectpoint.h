#pragma once

// A point compared with its expected coordinates, each to a few units in
// the last place.

#include <gtest/gtest.h>

#include "core/kpoint.h"

inline void ExpectPoint(const KPoint& p, float x, float y, float z) {
  EXPECT_FLOAT_EQ(p.x, x);
  EXPECT_FLOAT_EQ(p.y, y);
  EXPECT_FLOAT_EQ(p.z, z);
}
