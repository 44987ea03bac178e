#include "objects/kmaterial.h"

#include <gtest/gtest.h>

#include <vector>

#include "objects/kobjectscene.h"
#include "support/notifyspy.h"

namespace {

TEST(KMaterial, DefaultsAndThePaletteOfFillColours) {
  NotifySpy<KObjectScene> scene;
  KMaterial first(nullptr, &scene, 0xC00001, "Surface 1");
  EXPECT_EQ(first.Parameters.Name, "Surface 1");
  EXPECT_EQ(first.Parameters.Transparency, 100);
  EXPECT_EQ(first.Parameters.FillShader, 1);
  EXPECT_EQ(first.Parameters.Shading, 1);
  EXPECT_EQ(first.Parameters.CartoonShaderLevels, 5);
  EXPECT_FLOAT_EQ(first.Parameters.SelfIllumination, 0.1f);
  EXPECT_FLOAT_EQ(first.Parameters.Shininess, 20.0f);
  EXPECT_EQ(first.Parameters.LinesColor.ToRGB(), 0xFFFFFF);
  EXPECT_EQ(first.ParametersSnapshot.Name, "Surface 1");

  // Consecutive materials walk the palette; seven in a row come back to the
  // first colour.
  std::vector<int> colours{first.Parameters.FillColor.ToRGB()};
  for (int i = 0; i < 6; ++i)
    colours.push_back(KMaterial(nullptr, &scene, 0, "").Parameters.FillColor.ToRGB());
  EXPECT_EQ(colours[6], colours[0]);
  for (int i = 1; i < 6; ++i) EXPECT_NE(colours[i], colours[i - 1]);
}

TEST(KMaterial, ColourGettersTakeTheirAlphaFromTheTransparency) {
  KMaterial material(nullptr, nullptr, 1, "m");
  material.Parameters.Transparency = 50;
  material.Parameters.PointsColor = KColor(0x102030);
  using Getter = KColor (KMaterial::*)() const;
  for (Getter get :
       {&KMaterial::GetFillColor, &KMaterial::GetLinesColor, &KMaterial::GetCartoonShaderLineColor,
        &KMaterial::GetPointsColor, &KMaterial::GetSpecularColor}) {
    EXPECT_FLOAT_EQ((material.*get)().a, 0.5f);
  }
  EXPECT_EQ(material.GetPointsColor().ToRGB(), 0x102030);
  EXPECT_EQ(material.Parameters.PointsColor.a, 1.0f) << "the stored colour keeps alpha 1";
}

using SpyScene = NotifySpy<KObjectScene>;

TEST(KMaterial, NotifyDropsTheCreatorFlagAndSkipsTheScene) {
  SpyScene scene;
  KMaterial material(nullptr, &scene, 1, "m");
  material.Notify(&material, 32 | 1 | 2);
  material.Notify(&scene, 1);
  EXPECT_EQ(scene.received, std::vector<int>{3});
  EXPECT_EQ(scene.senders, std::vector<KObject*>{&material});
}

}  // namespace
