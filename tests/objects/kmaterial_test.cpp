#include "objects/kmaterial.h"

#include <gtest/gtest.h>

#include <vector>

#include "history/khistory.h"
#include "objects/khistoryitemscenematerial.h"
#include "spyobjectscene.h"

namespace {

// A new material is named as asked, draws opaque, and takes the next fill
// colour of the palette; its snapshot starts equal, so an edit that is
// committed at once has a step to record.
TEST(KMaterial, ANewMaterialIsOpaqueAndWalksThePalette) {
  KHistory history;
  SpyObjectScene scene;
  KMaterial first(&history, &scene, 0xC00001, "Surface 1");
  EXPECT_EQ(first.Parameters.Name, "Surface 1");
  EXPECT_EQ(first.GetFillColor().a, 1.0f);
  EXPECT_EQ(first.ParametersSnapshot.Name, "Surface 1");
  EXPECT_FALSE(first.ChangePending);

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

TEST(KMaterial, NotifyDropsTheCreatorFlagAndSkipsTheScene) {
  SpyObjectScene scene;
  KMaterial material(nullptr, &scene, 1, "m");
  material.Notify(&material, 32 | 1 | 2);
  material.Notify(&scene, 1);
  EXPECT_EQ(scene.received, std::vector<int>{3});
  EXPECT_EQ(scene.senders, std::vector<KObject*>{&material});
}

// Every setter stores its value (clamped where the page does not bound it)
// and tells the scene what to redraw or rebuild; a committed change is one
// undo step that brings every field back.
TEST(KMaterial, SettersStoreNotifyAndUndoAsOneStep) {
  using Set = void (*)(KMaterial&);
  using Check = bool (*)(const KMaterialParameters&);
  struct Case {
    const char* what;
    Set set;
    Check changed;
    int flags;
  } cases[] = {
      {"fill colour", [](KMaterial& m) { m.SetFillShaderColor(0x123456, true); },
       [](const KMaterialParameters& p) { return p.FillColor.ToRGB() == 0x123456; }, 3},
      {"lines colour", [](KMaterial& m) { m.SetLinesColor(0x010203, true); },
       [](const KMaterialParameters& p) { return p.LinesColor.ToRGB() == 0x010203; }, 3},
      {"double sided", [](KMaterial& m) { m.SetDoubleSided(true, true); },
       [](const KMaterialParameters& p) { return p.DoubleSided; }, 3},
      {"fill shader, always committed", [](KMaterial& m) { m.SetFillShader(2); },
       [](const KMaterialParameters& p) { return p.FillShader == 2; }, 3},
      {"shading rebuilds", [](KMaterial& m) { m.SetShading(2, true); },
       [](const KMaterialParameters& p) { return p.Shading == 2; }, 4 | 3},
      {"self illumination clamped", [](KMaterial& m) { m.SetSelfIllumination(1.5f, true); },
       [](const KMaterialParameters& p) { return p.SelfIllumination == 1.0f; }, 3},
      {"shininess clamped", [](KMaterial& m) { m.SetShininess(-3.0f, true); },
       [](const KMaterialParameters& p) { return p.Shininess == 0.0f; }, 3},
      {"transparency not clamped", [](KMaterial& m) { m.SetTransparency(250, true); },
       [](const KMaterialParameters& p) { return p.Transparency == 250; }, 3},
      {"cartoon range", [](KMaterial& m) { m.SetCartoonLineRange(0.5f, true); },
       [](const KMaterialParameters& p) { return p.LinesMaxRange == 0.5f; }, 3},
      {"texture rebuilds", [](KMaterial& m) { m.SetTexture(0x800002, true); },
       [](const KMaterialParameters& p) { return p.TextureId == 0x800002; }, 4 | 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KHistory history;
    SpyObjectScene scene;
    KMaterial material(&history, &scene, 0xC00001, "m");
    const KMaterialParameters before = material.Parameters;
    c.set(material);
    EXPECT_TRUE(c.changed(material.Parameters));
    EXPECT_EQ(scene.received, std::vector<int>{c.flags});
    ASSERT_EQ(history.GetUndoCount(), 1u);
    history.Undo();
    EXPECT_FALSE(c.changed(material.Parameters));
    EXPECT_EQ(material.Parameters.FillColor.ToRGB(), before.FillColor.ToRGB());
    EXPECT_EQ(scene.received.back(), 1 | 2 | 8) << "the undo step tells the scene";
    history.Redo();
    EXPECT_TRUE(c.changed(material.Parameters));
  }
}

// A colour dragged away and back compares as the int it was given: no step.
TEST(KMaterial, ADragBackToTheStartingColourRecordsNothing) {
  KHistory history;
  KMaterial material(&history, nullptr, 1, "m");
  const int start = material.Parameters.PointsColor.ToRGB();
  material.SetPointsColor(0x00FF00, false);
  material.SetPointsColor(start, true);
  EXPECT_EQ(history.GetUndoCount(), 0u);
  EXPECT_EQ(material.Parameters.PointsColor.ToRGB(), start);
  material.SetPointsColor(0x00FF00, false);
  material.SetPointsColor(0x0000FF, true);
  ASSERT_EQ(history.GetUndoCount(), 1u);
  history.Undo();
  EXPECT_EQ(material.Parameters.PointsColor.ToRGB(), start);
}

TEST(KMaterial, RenamingIsOneStepAndTheSameNameNothing) {
  KHistory history;
  SpyObjectScene scene;
  KMaterial material(&history, &scene, 1, "m");
  material.SetName("m");
  EXPECT_EQ(history.GetUndoCount(), 0u);
  EXPECT_TRUE(scene.received.empty());
  material.SetName("Surface");
  EXPECT_EQ(material.Parameters.Name, "Surface");
  EXPECT_EQ(scene.received, std::vector<int>{3});
  ASSERT_EQ(history.GetUndoCount(), 1u);
  history.Undo();
  EXPECT_EQ(material.Parameters.Name, "m");
}

// Adding and removing a material as undo items: operation 1 takes it out of
// the scene, operation 0 puts it back; dropping a removal destroys it.
TEST(KHistoryItemSceneMaterial, MovesTheMaterialOutOfTheSceneAndBack) {
  SpyObjectScene scene;
  auto owned = std::make_unique<KMaterial>(nullptr, &scene, 0xC00001, "m");
  KMaterial* material = owned.get();
  scene.Attach(std::move(owned));
  KHistoryItemSceneMaterial added(nullptr, &scene, 1, material, nullptr);
  ASSERT_TRUE(added.Execute());
  EXPECT_TRUE(scene.materials.empty()) << "undoing the addition takes it out";
  EXPECT_EQ(added.GetOperation(), 0);
  ASSERT_TRUE(added.Execute());
  ASSERT_EQ(scene.materials.size(), 1u);
  EXPECT_EQ(scene.materials.begin()->second.get(), material) << "the same object comes back";
  EXPECT_EQ(scene.received, (std::vector<int>{11, 11}));

  KHistoryItemSceneMaterial removed(nullptr, &scene, scene.Detach(*material));
  removed.Release();
  EXPECT_EQ(removed.GetOperation(), 0);
  EXPECT_TRUE(scene.materials.empty());
  // Under the sanitizers a leak of the released material fails the test.
}

}  // namespace
