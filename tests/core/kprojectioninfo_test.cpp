#include "core/kprojectioninfo.h"

#include <gtest/gtest.h>

namespace {

// A record that no view has filled yet is a neutral orthographic view: its
// matrices map every point onto itself.
TEST(KProjectionInfoTest, AnUnfilledRecordMapsPointsOntoThemselves) {
  const KProjectionInfo p;
  const KPoint point(1.5f, -2.0f, 0.25f);
  for (const KMatrix* m :
       {&p.ViewMatrix, &p.ViewMatrixUnscaled, &p.ProjectedViewMatrix,
        &p.ProjectedViewMatrixUnscaled, &p.AltViewMatrix, &p.AltViewMatrixUnscaled,
        &p.AltProjectedViewMatrix, &p.AltProjectedViewMatrixUnscaled}) {
    const KPoint mapped = point.Transform(*m);
    EXPECT_FALSE(mapped != point);
  }
  EXPECT_EQ(p.HalfFovTangent, 0) << "no perspective";
  EXPECT_EQ(p.Scale, 1);
}

}  // namespace
