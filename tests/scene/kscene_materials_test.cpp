// The scene's materials: creating, copying and removing the current one.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "history/khistory.h"
#include "history/khistoryaction.h"
#include "support/scenecalls.h"
#include "support/scenedump.h"

namespace {

// Checks how a scene creates, copies and removes materials, with the undo history as the measure.
// Each test builds its own history and scene, then compares text dumps of the whole scene around
// an edit, its undo and sometimes its redo. A null action makes an edit a step of its own, while a
// passed action only collects the items. New ids count up from 0xC00001, which is why the tests
// can name them as literals.
TEST(KSceneMaterials, CreatingASurfaceMakesItCurrentInOneStep) {
  KHistory history;
  KScene scene(&history);
  SceneCalls observer;
  scene.AddObserver(&observer);
  const std::string before = DumpScene(scene);
  KMaterial* surface = scene.CreateMaterial("Surface 1", nullptr);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->Id, 0xC00001u);
  EXPECT_EQ(scene.GetCurrentMaterial(), surface);
  EXPECT_EQ(scene.Objects().NextId(KSceneObjects::MaterialIds), 0xC00002u);
  EXPECT_EQ(history.GetUndoCount(), 1u);
  EXPECT_EQ(observer.calls, (SceneCalls::List{"redraw", "modified", "animation"}));
  const std::string after = DumpScene(scene);

  // Undoing does not restore the dump exactly: the expected text is the old scene with the
  // counters of the later one.
  history.Undo();
  EXPECT_EQ(DumpScene(scene), WithCountersOf(before, after));
  history.Redo();
  EXPECT_EQ(DumpScene(scene), after);
  // The pointer is still the one from the creation, so undo and redo move one object in and out
  // instead of building a new one.
  EXPECT_EQ(scene.GetMaterial(0xC00001), surface);

  EXPECT_EQ(scene.CreateMaterial("", nullptr)->Parameters.Name, "Unnamed surface");
}

TEST(KSceneMaterials, WithAnActionTheCreationOnlyRecordsIntoIt) {
  KHistory history;
  KScene scene(&history);
  SceneCalls observer;
  scene.AddObserver(&observer);
  KHistoryAction action(&history);
  KMaterial* made = scene.CreateMaterial("Imported", &action);
  EXPECT_EQ(action.GetItemCount(), 2u) << "the material and the current material";
  EXPECT_EQ(scene.GetParameters().CurrentMaterialId, made->Id);
  EXPECT_TRUE(observer.calls.empty());
  EXPECT_EQ(history.GetUndoCount(), 0u);
}

TEST(KSceneMaterials, ACopyTakesEverySettingButTheName) {
  KHistory history;
  KScene scene(&history);
  scene.CloneSelectedMaterial("nothing to copy");
  EXPECT_TRUE(scene.Objects().Materials().empty());
  EXPECT_EQ(history.GetUndoCount(), 0u);

  KMaterial* metal = scene.CreateMaterial("Metal", nullptr);
  // These writes go straight to the record and leave no step, so the two steps counted below are
  // the creation and the copy.
  metal->Parameters.FillColor = KColor(0xFF0000);
  metal->Parameters.TextureId = 0x800001;
  metal->Parameters.Shading = 2;
  scene.CloneSelectedMaterial(metal->Parameters.Name + " clone");
  KMaterial* copy = scene.GetCurrentMaterial();
  ASSERT_NE(copy, metal);
  EXPECT_EQ(copy->Id, 0xC00002u);
  EXPECT_EQ(copy->Parameters.Name, "Metal clone");
  EXPECT_EQ(copy->Parameters.FillColor.ToRGB(), 0xFF0000);
  EXPECT_EQ(copy->Parameters.TextureId, 0x800001);
  EXPECT_EQ(copy->Parameters.Shading, 2);
  EXPECT_EQ(history.GetUndoCount(), 2u);
  // One undo takes away the copy and also hands the current role back to the original.
  history.Undo();
  EXPECT_EQ(scene.GetCurrentMaterial(), metal);
  EXPECT_EQ(scene.GetMaterial(0xC00002), nullptr);
}

TEST(KSceneMaterials, AMaterialInUseStaysAndRemovalPassesTheRoleToTheSmallestId) {
  KHistory history;
  KScene scene(&history);
  EXPECT_FALSE(scene.CanRemoveCurrentMaterial()) << "no current material";
  // No material is passed, so the box brings its own, 0xC00001, which becomes the current one.
  KGeometryInstance* box = scene.CreateGeometryInstanceWithGeometryResourceArray(
      CreatorTypeBox, "Box", "", nullptr, nullptr);
  EXPECT_FALSE(scene.CanRemoveCurrentMaterial()) << "the box uses it";
  const std::string used = DumpScene(scene);
  scene.RemoveCurrentMaterial();
  EXPECT_EQ(DumpScene(scene), used);

  // Ownership moves to the test here and must go back to the scene before the later steps.
  std::unique_ptr<KGeometryResource> resource = scene.RemoveGeometryResource(box->ResourceId);
  EXPECT_TRUE(scene.CanRemoveCurrentMaterial()) << "a resource out of the map does not count";
  scene.AddGeometryResource(std::move(resource));

  scene.CreateMaterial("Second", nullptr);
  scene.CreateMaterial("Third", nullptr);
  // With ids 1, 2 and 3 in the map and 2 removed, the role must go to 1, not to the newest.
  scene.SetCurrentMaterial(0xC00002, nullptr);
  const std::string before = DumpScene(scene);
  KMaterial* second = scene.GetMaterial(0xC00002);
  scene.RemoveCurrentMaterial();
  EXPECT_EQ(scene.GetMaterial(0xC00002), nullptr);
  EXPECT_EQ(scene.GetParameters().CurrentMaterialId, 0xC00001u);
  history.Undo();
  EXPECT_EQ(DumpScene(scene), before);
  EXPECT_EQ(scene.GetMaterial(0xC00002), second) << "the same material comes back";

  // A removal undone, then a new step: the material stays the scene's.
  scene.SetSetting(&KSceneParameters::Width, 1, true);
  EXPECT_EQ(scene.GetMaterial(0xC00002), second);

  KScene lone(&history);
  lone.CreateMaterial("Only", nullptr);
  lone.RemoveCurrentMaterial();
  EXPECT_EQ(lone.GetParameters().CurrentMaterialId, 0u);
  EXPECT_TRUE(lone.Objects().Materials().empty());
  history.Clear();  // deletes the removed material (the leak check)
}

}  // namespace
