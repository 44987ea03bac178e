// Deleting the selection: what leaves with what (members, shared and
// unshared resources, emptied groups, a text's letters), the active camera,
// the selection afterwards, and one undo and one redo of the whole step.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/kmatrix.h"
#include "history/khistory.h"
#include "support/scenecalls.h"
#include "support/scenedump.h"

namespace {

constexpr unsigned R1 = 0x200001;          // the box of 1, shared by 2
constexpr unsigned R2 = 0x200002;          // the sphere of 3
constexpr unsigned R3 = 0x200003;          // the box of 4
constexpr unsigned InnerGroup = 0xA00001;  // [2, 3]
constexpr unsigned OuterGroup = 0xA00002;  // [InnerGroup, 4]
constexpr unsigned L1 = 0x400001;
constexpr unsigned C1 = 0x600001;  // active
constexpr unsigned C2 = 0x600002;

bool Holds(const KScene& s, unsigned id) {
  return s.GetGeometryInstance(id) || s.GetGeometryGroup(id) || s.GetGeometryResource(id) ||
         s.Objects().Find<KLight>(id) || s.Objects().Find<KCamera>(id);
}

// Box 1 and its second instance 2 share a resource; 2 and sphere 3 form the
// inner group, which box 4 joins in the outer group; a light and two
// cameras, the first active.
struct Nested {
  Nested() : scene(&history) {
    scene.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeBox, "Box", "", nullptr,
                                                          nullptr);
    scene.CreateGeometryInstance(R1, "Copy", nullptr);
    scene.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeSphere, "Sphere", "", nullptr,
                                                          nullptr);
    scene.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeBox, "Box", "", nullptr,
                                                          nullptr);
    scene.CreateGeometry("Inner", {2, 3}, KMatrix(), nullptr);
    scene.CreateGeometry("Outer", {InnerGroup, 4}, KMatrix(), nullptr);
    scene.CreateLight(0, "Point light");
    scene.CreateCamera(0, "Camera");
    scene.CreateCamera(0, "Camera");
    history.Clear();
    scene.AddObserver(&observer);
  }
  void Select(const std::vector<unsigned>& ids) {
    scene.SelectObject(ids.front(), nullptr);
    for (std::size_t i = 1; i < ids.size(); ++i) scene.AddToSelection(ids[i], nullptr);
    history.Clear();
    observer.calls.clear();
  }
  KHistory history;
  KScene scene;
  SceneCalls observer;
};

TEST(KSceneDelete, EachSelectionTakesWhatBelongsToItAndUndoRedoGiveExactScenes) {
  const struct Case {
    const char* what;
    std::vector<unsigned> selection;
    std::vector<unsigned> gone;
    unsigned selectedAfter;
    unsigned activeCamera;
  } cases[] = {
      {"the outer group with everything in it; the shared box stays",
       {OuterGroup},
       {OuterGroup, InnerGroup, 2, 3, 4, R2, R3},
       1,
       C1},
      {"one user of a shared resource; only grouped instances are left", {1}, {1}, InnerGroup, C1},
      {"both users of the shared resource", {1, 2}, {1, 2, R1}, InnerGroup, C1},
      {"a group and its own member: the member goes with the group",
       {InnerGroup, 3},
       {InnerGroup, 2, 3, R2},
       1,
       C1},
      {"the last members of the inner group: it goes, the outer stays",
       {2, 3},
       {2, 3, R2, InnerGroup},
       1,
       C1},
      {"the outer group's last members: both groups go",
       {4, InnerGroup},
       {4, InnerGroup, 2, 3, OuterGroup, R2, R3},
       1,
       C1},
      {"the light", {L1}, {L1}, 1, C1},
      {"the active camera: the lowest other takes over", {C1}, {C1}, 1, C2},
      {"another camera: the active one stays", {C2}, {C2}, 1, C1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Nested n;
    n.Select(c.selection);
    const std::string before = DumpScene(n.scene);
    const unsigned all[] = {1, 2, 3, 4, R1, R2, R3, InnerGroup, OuterGroup, L1, C1, C2};

    ASSERT_TRUE(n.scene.DeleteSelection());
    const std::string after = DumpScene(n.scene);
    for (unsigned id : all) {
      const bool gone = std::find(c.gone.begin(), c.gone.end(), id) != c.gone.end();
      EXPECT_EQ(Holds(n.scene, id), !gone) << scenedump::Hex(id);
    }
    EXPECT_TRUE(n.scene.Selection().HasSingle());
    EXPECT_EQ(n.scene.Selection().GetId(), c.selectedAfter);
    EXPECT_EQ(n.scene.GetParameters().ActiveCameraId, c.activeCamera);
    EXPECT_EQ(n.history.GetUndoCount(), 1u);
    EXPECT_EQ(n.observer.calls.back(), "animation");
    // Every link names a group that lists the member once, and every
    // listed member is in the scene.
    auto linked = [&](unsigned id, const auto& p) {
      if (!p.InGroup) return;
      const KGeometryGroup* parent = n.scene.GetGeometryGroup(p.ParentGroupId);
      ASSERT_NE(parent, nullptr) << scenedump::Hex(id);
      const auto& list = parent->Parameters.ChildIds;
      EXPECT_EQ(std::count(list.begin(), list.end(), id), 1) << scenedump::Hex(id);
    };
    for (const auto& [id, i] : n.scene.Objects().Instances()) linked(id, i->Parameters);
    for (const auto& [id, g] : n.scene.Objects().Groups()) {
      linked(id, g->Parameters);
      for (std::uint32_t member : g->Parameters.ChildIds)
        EXPECT_TRUE(Holds(n.scene, member)) << scenedump::Hex(member);
    }

    ASSERT_TRUE(n.history.Undo());
    EXPECT_EQ(DumpScene(n.scene), before);
    ASSERT_TRUE(n.history.Redo());
    EXPECT_EQ(DumpScene(n.scene), after);
  }
}

TEST(KSceneDelete, TheLastCameraLeavesNoActiveCameraAndAnEmptiedSceneSelectsNothing) {
  Nested n;
  for (unsigned id : {C1, C2, L1, 1u, OuterGroup}) {
    n.Select({id});
    ASSERT_TRUE(n.scene.DeleteSelection()) << scenedump::Hex(id);
  }
  EXPECT_EQ(n.scene.GetParameters().ActiveCameraId, 0u);
  EXPECT_FALSE(n.scene.Selection().HasSingle());
  EXPECT_EQ(n.scene.Selection().GetId(), 0u);
  EXPECT_TRUE(n.scene.Objects().Resources().empty());

  // Nothing selected: no step, no notice.
  n.observer.calls.clear();
  const std::size_t steps = n.history.GetUndoCount();
  EXPECT_FALSE(n.scene.DeleteSelection());
  EXPECT_EQ(n.history.GetUndoCount(), steps);
  EXPECT_TRUE(n.observer.calls.empty());
}

TEST(KSceneDelete, ATextsLettersGoWithItsItemAndNothingLeaksWhenTheHistoryIsDropped) {
  KHistory history;
  KScene scene(&history);
  KGeometryInstance* text = scene.CreateGeometryInstanceWithGeometryResourceArray(
      CreatorTypeText, "Text", "", nullptr, nullptr);
  ASSERT_NE(text, nullptr);
  std::vector<const KGeometryResource*> letters;
  for (const auto& [id, resource] : scene.Objects().Resources())
    if (id != R1) letters.push_back(resource.get());
  ASSERT_FALSE(letters.empty());
  const std::string before = DumpScene(scene);

  ASSERT_TRUE(scene.DeleteSelection());
  EXPECT_TRUE(scene.Objects().Resources().empty()) << "the text and all its letters";
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(DumpScene(scene), before);
  for (const KGeometryResource* letter : letters)
    EXPECT_EQ(scene.GetGeometryResource(letter->Id), letter) << "the same letters come back";
  ASSERT_TRUE(history.Redo());
  EXPECT_TRUE(scene.Objects().Resources().empty());

  // Undone and redone once more, then dropped with the history.
  ASSERT_TRUE(history.Undo());
  ASSERT_TRUE(history.Redo());
  // The leak checker of the test program sees whatever the dropped steps
  // left behind when the program ends.
  history.Clear();
}

}  // namespace
