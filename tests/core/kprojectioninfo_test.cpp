#include "core/kprojectioninfo.h"

#include <gtest/gtest.h>

namespace {

bool IsIdentity(const KMatrix& m) {
  for (int i = 0; i < 16; ++i)
    if (m.e[i] != ((i % 5 == 0) ? 1.0 : 0.0)) return false;
  return true;
}

TEST(KProjectionInfoTest, StartsWithIdentityMatricesAndNeutralView) {
  const KProjectionInfo p;
  for (const KMatrix* m :
       {&p.ViewMatrix, &p.ViewMatrixUnscaled, &p.ProjectedViewMatrix,
        &p.ProjectedViewMatrixUnscaled, &p.AltViewMatrix, &p.AltViewMatrixUnscaled,
        &p.AltProjectedViewMatrix, &p.AltProjectedViewMatrixUnscaled})
    EXPECT_TRUE(IsIdentity(*m));
  for (const KPoint* pt : {&p.Eye, &p.AltEye, &p.ViewAngles}) EXPECT_FALSE(*pt != KPoint());
  EXPECT_FALSE(p.Pan != KVector());
  EXPECT_EQ(p.ProjectionKind, KProjectionInfo::KindPerspective);
  EXPECT_EQ(p.Scale, 1);
  EXPECT_EQ(p.HalfFovTangent, 0);
  EXPECT_EQ(p.Width, 0);
  EXPECT_EQ(p.Height, 0);
  // The projection kinds by view: perspective, camera, user, then the six
  // preset orthographic views.
  const int kinds[] = {
      KProjectionInfo::KindPerspective, KProjectionInfo::KindCamera, KProjectionInfo::KindUser,
      KProjectionInfo::KindLeft,        KProjectionInfo::KindRight,  KProjectionInfo::KindTop,
      KProjectionInfo::KindBottom,      KProjectionInfo::KindFront,  KProjectionInfo::KindBack};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(kinds[i], i);
}

}  // namespace
