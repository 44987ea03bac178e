// Grouping, ungrouping and setting a group's members: the structure on both
// sides (member lists, parent links), the names and pivots, and undo.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kmatrix.h"
#include "history/khistory.h"
#include "history/khistoryaction.h"
#include "support/logcapture.h"
#include "support/scenecalls.h"
#include "support/scenedump.h"

namespace {

// The ids that the first and second group created in a scene receive. The log lines expected at
// the end of the file spell them in decimal: 0xA00001 is 10485761 and 0xA00002 is 10485762.
constexpr unsigned G1 = 0xA00001;
constexpr unsigned G2 = 0xA00002;

// Copies the child ids in their stored order, so that tests can compare order as well as content.
// The group must exist, because the lookup's result is used without a null check.
std::vector<unsigned> Members(const KScene& scene, unsigned group) {
  const auto& ids = scene.GetGeometryGroup(group)->Parameters.ChildIds;
  return {ids.begin(), ids.end()};
}

// Four boxes (ids 1 to 4) on their own materials; the history emptied.
struct Boxes {
  Boxes() : scene(&history) {
    for (int i = 0; i < 4; ++i)
      scene.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeBox, "Box", "", nullptr,
                                                            nullptr);
    // Building the boxes may leave undo steps, so the history is emptied before a test counts any.
    // The observer joins only afterwards and so never records the set-up.
    history.Clear();
    scene.AddObserver(&observer);
  }
  KGeometryInstance& Instance(unsigned id) { return *scene.GetGeometryInstance(id); }
  // The first id replaces the selection and the rest are added in the order given. The list must
  // not be empty, since front() is read first. History and recorded calls are cleared last, so
  // later checks see only what the tested call did.
  void MultiSelect(const std::vector<unsigned>& ids) {
    scene.SelectObject(ids.front(), nullptr);
    for (std::size_t i = 1; i < ids.size(); ++i) scene.AddToSelection(ids[i], nullptr);
    history.Clear();
    observer.calls.clear();
  }
  // MultiSelect clears the history just before the grouping, so the undo count afterwards is that
  // of the grouping alone: 1 when it succeeds, 0 when it is refused.
  void Group(const std::vector<unsigned>& ids) {
    MultiSelect(ids);
    scene.GroupSelection();
  }
  // Declared before the scene because the scene is built with its address; members are destroyed
  // in reverse, so the history also outlives the scene.
  KHistory history;
  KScene scene;
  SceneCalls observer;
};

TEST(KSceneGrouping, GroupingLinksBothSidesTakesTheMeanPivotsAndUndoesWhole) {
  Boxes b;
  b.Instance(1).Parameters.Pivot = KPoint(0, 0, 0);
  b.Instance(1).Parameters.BasePivot = KPoint(0, 0, 0);
  b.Instance(3).Parameters.Pivot = KPoint(2, 4, 6);
  b.Instance(3).Parameters.BasePivot = KPoint(-2, 8, 1);
  // Selected against id order, so that a member list sorted by id would fail the order check
  // below.
  b.MultiSelect({3, 1});
  const std::string before = DumpScene(b.scene);

  b.scene.GroupSelection();
  const std::string after = DumpScene(b.scene);
  const KGeometryGroup* group = b.scene.GetGeometryGroup(G1);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->Parameters.Name, "Group  1");
  EXPECT_EQ(Members(b.scene, G1), (std::vector<unsigned>{3, 1})) << "in selection order";
  // Each coordinate is the mean over the two members: (0+2)/2, (0+4)/2 and (0+6)/2 give 1, 2, 3.
  // The base pivot is averaged separately: (0-2)/2, (0+8)/2 and (0+1)/2 give -1, 4, 0.5.
  EXPECT_EQ(group->Parameters.Pivot, KPoint(1, 2, 3));
  EXPECT_EQ(group->Parameters.BasePivot, KPoint(-1, 4, 0.5f));
  EXPECT_EQ(b.Instance(3).Parameters.Pivot, KPoint(2, 4, 6)) << "members keep their own";
  for (unsigned id : {1u, 3u}) {
    EXPECT_TRUE(b.Instance(id).Parameters.InGroup);
    EXPECT_EQ(b.Instance(id).Parameters.ParentGroupId, G1);
  }
  EXPECT_FALSE(b.Instance(2).Parameters.InGroup);
  EXPECT_TRUE(b.scene.Selection().HasSingle());
  EXPECT_EQ(b.scene.Selection().GetId(), G1);
  EXPECT_EQ(b.history.GetUndoCount(), 1u);
  EXPECT_EQ(b.observer.calls.front(), "redraw");
  EXPECT_NE(std::find(b.observer.calls.begin(), b.observer.calls.end(), "animation"),
            b.observer.calls.end());

  ASSERT_TRUE(b.history.Undo());
  // Grouping uses up an id, and undo does not give it back. The expected dump is therefore the
  // earlier one carrying the later one's counters.
  EXPECT_EQ(DumpScene(b.scene), WithCountersOf(before, after))
      << "the multi-selection and the members' links come back";
  ASSERT_TRUE(b.history.Redo());
  EXPECT_EQ(DumpScene(b.scene), after);
  // Compares pointers, not contents: redo must put the same object back, so pointers held
  // elsewhere stay good.
  EXPECT_EQ(b.scene.GetGeometryGroup(G1), group) << "the same group under the same id";

  b.Group({2, 4});
  EXPECT_EQ(b.scene.GetGeometryGroup(G2)->Parameters.Name, "Group  2");
}

TEST(KSceneGrouping, GroupingIsRefusedWithoutAGroupableMultiSelection) {
  Boxes b;
  b.Group({1, 2});
  b.scene.SelectObject(3, nullptr);
  const std::string single = DumpScene(b.scene);
  b.scene.GroupSelection();
  EXPECT_EQ(DumpScene(b.scene), single);

  // A member of a group would be listed by two groups.
  b.Group({1, 3});
  // One member already in a group refuses the whole request; box 3, though free, is not grouped on
  // its own.
  EXPECT_EQ(b.scene.GetGeometryGroup(G2), nullptr);
  EXPECT_EQ(Members(b.scene, G1), (std::vector<unsigned>{1, 2}));
  EXPECT_EQ(b.history.GetUndoCount(), 0u);
}

// Removing G1 leaves G2 without members, so one call must delete both groups, unlink the boxes and
// choose a new selection, all within a single undo step.
TEST(KSceneGrouping, UngroupingANestedOnlyMemberTakesTheParentAndSelectsTheFallback) {
  Boxes b;
  b.Group({2, 3});                                            // G1
  b.scene.CreateGeometry("Outer", {G1}, KMatrix(), nullptr);  // G2 holds only G1
  b.scene.SelectObject(G1, nullptr);
  b.history.Clear();
  const std::string before = DumpScene(b.scene);

  b.scene.UngroupSelection();
  const std::string after = DumpScene(b.scene);
  EXPECT_EQ(b.scene.GetGeometryGroup(G1), nullptr);
  EXPECT_EQ(b.scene.GetGeometryGroup(G2), nullptr) << "the emptied parent leaves too";
  for (unsigned id : {2u, 3u}) {
    EXPECT_FALSE(b.Instance(id).Parameters.InGroup);
    EXPECT_EQ(b.Instance(id).Parameters.ParentGroupId, 0u);
  }
  EXPECT_EQ(b.scene.Selection().GetId(), 1u) << "the lowest instance outside every group";
  EXPECT_EQ(b.history.GetUndoCount(), 1u);

  ASSERT_TRUE(b.history.Undo());
  // No counters need adjusting here, since ungrouping creates nothing.
  EXPECT_EQ(DumpScene(b.scene), before);
  ASSERT_TRUE(b.history.Redo());
  EXPECT_EQ(DumpScene(b.scene), after);
}

TEST(KSceneGrouping, UngroupAndRegroupRoundTripThroughUndo) {
  Boxes b;
  b.MultiSelect({1, 2, 4});
  const std::string start = DumpScene(b.scene);
  b.scene.GroupSelection();
  const std::string grouped = DumpScene(b.scene);
  b.scene.UngroupSelection();
  const std::string ungrouped = DumpScene(b.scene);
  EXPECT_EQ(b.scene.Selection().GetId(), 1u);

  ASSERT_TRUE(b.history.Undo());
  // Walks back over both steps and forward again. Going back, each dump takes the counters of the
  // last state; going forward, the dumps must match as they are.
  EXPECT_EQ(DumpScene(b.scene), WithCountersOf(grouped, ungrouped));
  ASSERT_TRUE(b.history.Undo());
  EXPECT_EQ(DumpScene(b.scene), WithCountersOf(start, ungrouped));
  ASSERT_TRUE(b.history.Redo());
  EXPECT_EQ(DumpScene(b.scene), grouped);
  ASSERT_TRUE(b.history.Redo());
  EXPECT_EQ(DumpScene(b.scene), ungrouped);
}

TEST(KSceneGrouping, UngroupingWithoutAnActionIsAStepOfItsOwnThatHoldsTheGroup) {
  Boxes b;
  b.Group({1, 2});
  b.history.Clear();
  const std::string before = DumpScene(b.scene);
  // With a null action there is no outer step to join, so the call records its own.
  b.scene.UngroupGeometryGroup(G1, nullptr);
  EXPECT_EQ(b.scene.GetGeometryGroup(G1), nullptr);
  EXPECT_FALSE(b.Instance(1).Parameters.InGroup);
  EXPECT_EQ(b.history.GetUndoCount(), 1u);
  ASSERT_TRUE(b.history.Undo());
  EXPECT_EQ(DumpScene(b.scene), before);
  ASSERT_TRUE(b.history.Redo());
  b.history.Clear();  // the group goes with the step; the leak checker sees the rest

  // Without a history no undo step can keep the removed group, yet the group must still go and its
  // members be unlinked.
  KScene alone(nullptr);
  alone.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeBox, "Box", "", nullptr,
                                                        nullptr);
  alone.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeBox, "Box", "", nullptr,
                                                        nullptr);
  alone.CreateGeometry("G", {1, 2}, KMatrix(), nullptr);
  alone.UngroupGeometryGroup(G1, nullptr);
  EXPECT_EQ(alone.GetGeometryGroup(G1), nullptr);
  EXPECT_FALSE(alone.GetGeometryInstance(2)->Parameters.InGroup);
}

TEST(KSceneGrouping, SettingMembersStoresInstancesFirstAndUnlinksTheOthers) {
  Boxes b;
  b.Group({1, 2});                                          // G1
  b.scene.CreateGeometry("Loose", {}, KMatrix(), nullptr);  // G2, top level
  b.scene.SelectObject(G1, nullptr);
  b.history.Clear();
  b.observer.calls.clear();

  // The same members in another order count as no change: no undo step, no observer call, and the
  // stored order stays 1, 2.
  b.scene.SetSelectedGroupMembers({2, 1});
  EXPECT_EQ(Members(b.scene, G1), (std::vector<unsigned>{1, 2})) << "no change, no new order";
  EXPECT_EQ(b.history.GetUndoCount(), 0u);
  EXPECT_TRUE(b.observer.calls.empty());

  const std::string before = DumpScene(b.scene);
  b.scene.SetSelectedGroupMembers({G2, 3, 1});
  // Instances move ahead of groups but keep their given order: {G2, 3, 1} is stored as {3, 1, G2}.
  // Box 2 is not listed and so loses its parent link.
  EXPECT_EQ(Members(b.scene, G1), (std::vector<unsigned>{3, 1, G2}));
  EXPECT_EQ(b.scene.GetGeometryGroup(G2)->Parameters.ParentGroupId, G1);
  EXPECT_TRUE(b.Instance(3).Parameters.InGroup);
  EXPECT_FALSE(b.Instance(2).Parameters.InGroup);
  EXPECT_EQ(b.scene.Selection().GetId(), G1) << "the selection stays";
  EXPECT_EQ(b.history.GetUndoCount(), 1u);
  ASSERT_TRUE(b.history.Undo());
  EXPECT_EQ(DumpScene(b.scene), before);
  ASSERT_TRUE(b.history.Redo());

  // Unlike the parent emptied by an ungroup, a group whose list is set to empty remains in the
  // scene.
  b.scene.SetSelectedGroupMembers({});
  EXPECT_TRUE(Members(b.scene, G1).empty());
  EXPECT_NE(b.scene.GetGeometryGroup(G1), nullptr) << "an emptied group stays";
  for (unsigned id : {1u, 3u}) EXPECT_FALSE(b.Instance(id).Parameters.InGroup);
  EXPECT_FALSE(b.scene.GetGeometryGroup(G2)->Parameters.InGroup);
}

// The rows try the group itself, a group that already contains it, a member of another group, and
// a duplicate. Box 4 is free, so only its repetition can cause the refusal.
TEST(KSceneGrouping, SettingMembersRefusesListsThatBreakTheStructure) {
  Boxes b;
  b.Group({1, 2});                                            // G1
  b.scene.CreateGeometry("Outer", {G1}, KMatrix(), nullptr);  // G2 over G1
  b.scene.CreateGeometry("Other", {3}, KMatrix(), nullptr);   // holds 3
  b.scene.SelectObject(G1, nullptr);
  b.history.Clear();
  const std::string before = DumpScene(b.scene);
  const struct {
    std::vector<unsigned> ids;
    std::string line;
  } cases[] = {
      {{1, 2, G1}, "KScene::SetSelectedGroupMembers group 10485761 cannot contain group 10485761"},
      {{1, G2}, "KScene::SetSelectedGroupMembers group 10485761 cannot contain group 10485762"},
      {{1, 2, 3}, "KScene::SetSelectedGroupMembers member 3 belongs to another group"},
      {{1, 4, 4}, "KScene::SetSelectedGroupMembers member 4 is listed twice"},
  };
  for (const auto& c : cases) {
    // A fresh capture for each row, so exactly one message is expected per refused list.
    LogCapture log;
    b.scene.SetSelectedGroupMembers(c.ids);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{c.line});
    // A refusal is total: valid ids in the same list, such as 4 in the last row, must not be
    // linked either.
    EXPECT_EQ(DumpScene(b.scene), before) << c.line;
    EXPECT_EQ(b.history.GetUndoCount(), 0u);
  }
}

}  // namespace
