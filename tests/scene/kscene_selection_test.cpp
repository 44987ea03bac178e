// The selection: its transitions, getters and undo.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kmatrix.h"
#include "history/khistory.h"
#include "history/khistoryaction.h"
#include "objects/khistoryitemscenegeometryinstance.h"
#include "primitives/kgeometryresourceboxcreator.h"
#include "primitives/kgeometryresourcespherecreator.h"
#include "scene/khistoryitemsceneselection.h"
#include "support/scenecalls.h"
#include "support/scenedump.h"
#include "support/sceneparameters.h"

namespace {

// These ids follow from the order in which SelectionScene creates its objects. The box and the
// sphere share the instance range, so they get 1 and 2, while the group, light and camera each get
// the first id of their own range. Changing that order shifts the ids.
constexpr unsigned A = 1;         // a box
constexpr unsigned B = 2;         // a sphere
constexpr unsigned G = 0xA00001;  // an empty group
constexpr unsigned L = 0x400001;  // a light
constexpr unsigned C = 0x600001;  // a camera
// No object of SelectionScene has this id, though it lies in the range that instances count in.
constexpr unsigned Unknown = 0x999;

// A flat copy of the scene's selection; default-built, it means nothing selected. The comparison
// covers all four fields, so a table row has to leave id at 0 for a multi selection and ids empty
// for a single one, or equal selections would count as a change.
struct Selection {
  bool single = false;
  unsigned id = 0;
  bool multi = false;
  std::vector<unsigned> ids;
  bool operator==(const Selection&) const = default;
};

// The ids are copied into the result, so a snapshot keeps its value when the scene's selection
// changes later.
Selection Of(const KScene& s) {
  return {s.Selection().HasSingle(), s.Selection().GetId(), s.Selection().HasMulti(),
          s.Selection().GetIds()};
}

// The selection put in place as an undo step puts it: by its item (the
// observers hear of it).
void Set(KScene& s, const Selection& selection) {
  // The item is a temporary with no action, run once and dropped, so placing a selection this way
  // leaves no undo step behind. The tests that count steps rely on that.
  KHistoryItemSceneSelection(nullptr, &s, selection.single, selection.id, selection.multi,
                             selection.ids)
      .Execute();
}

// Shows just the part that is in force: the id of a single selection or the list of a multi one.
// Comparing these texts instead of the structs gives readable failures.
std::string Text(const Selection& s) {
  if (s.single) return "single " + scenedump::Hex(s.id);
  if (s.multi) return "multi " + scenedump::Ids(s.ids);
  return "none";
}

// A scene of two instances on their own materials, a group, a light and a
// camera, with the history emptied.
struct SelectionScene {
  SelectionScene() : scene(&history) {
    // The creation order fixes the ids above and also the materials: the box gets 0xC00001 and the
    // sphere 0xC00002.
    scene.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeBox, "Box", "", nullptr,
                                                          nullptr);
    scene.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeSphere, "Sphere", "", nullptr,
                                                          nullptr);
    scene.CreateGeometry("Group", {}, KMatrix(), nullptr);
    scene.CreateLight(0, "Point light");
    scene.CreateCamera(1, "Target camera");
    // Dropping the creation steps lets a test expect an undo count of exactly 0 or 1. The observer
    // joins afterwards, so it hears nothing of the creations.
    history.Clear();
    scene.AddObserver(&observer);
  }
  // Declared ahead of the scene, which is handed its address: members are built in this order and
  // destroyed in reverse, so the history outlives the scene.
  KHistory history;
  KScene scene;
  SceneCalls observer;
};

// The getters answer for the selection as it is, and only for a single one.
void ExpectGettersFollow(const KScene& s) {
  const Selection now = Of(s);
  // For no selection or a multi one the id falls to 0, which no object here has. The lookups then
  // give null, and the typed getters must do the same.
  const unsigned id = now.single ? now.id : 0;
  // Each typed getter is held against a lookup of the same kind. With the light selected, for
  // example, no instance has the id 0x400001, so the instance getter has to answer null.
  EXPECT_EQ(s.GetSelected<KGeometryInstance>(), s.GetGeometryInstance(id));
  EXPECT_EQ(s.GetSelected<KGeometryGroup>(), s.GetGeometryGroup(id));
  EXPECT_EQ(s.GetSelected<KLight>(), s.Objects().Find<KLight>(id));
  EXPECT_EQ(s.GetSelected<KCamera>(), s.Objects().Find<KCamera>(id));
  EXPECT_EQ(s.GetSelected<KGeometryResourceBoxCreator>() != nullptr, now.single && now.id == A);
  EXPECT_EQ(s.GetSelected<KGeometryResourceSphereCreator>() != nullptr, now.single && now.id == B);
  EXPECT_EQ(s.GetSelected<KGeometryResourceBaseCreator>() != nullptr,
            now.single && (now.id == A || now.id == B));
  // With nothing selected the id list is empty, so no candidate may count as contained.
  for (unsigned candidate : {A, B, G, L, C}) {
    const bool listed = now.single
                            ? candidate == now.id
                            : std::find(now.ids.begin(), now.ids.end(), candidate) != now.ids.end();
    EXPECT_EQ(s.Selection().Contains(candidate), listed) << candidate;
  }
}

// Each row gets a scene of its own, starts from a given selection, runs one operation and checks
// the result, getters, notifications and history. Rows that change something are then undone and
// redone, and the scene dumps before and after must come back exactly.
TEST(KSceneSelection, TransitionsCheckedThroughTheGettersUndoAndRedo) {
  enum Op { Select, Add, Remove };
  const Selection none;
  const Selection singleA{true, A, false, {}};
  const Selection singleL{true, L, false, {}};
  const Selection multiAG{false, 0, true, {A, G}};
  struct Case {
    Selection start;
    Op op;
    unsigned id;
    // The return value is not the same as a change: selecting an unknown id returns true, yet it
    // leaves both an empty and a multi selection as they were, while it clears a single one.
    bool result;
    // The rows fix these rules: adding to nothing gives a single selection, adding a second object
    // gives a multi one, and removing down to one object gives a single one again. Lights and
    // cameras can be selected but not added, and removing needs a multi selection.
    Selection after;
  } cases[] = {
      {none, Select, A, true, singleA},
      {none, Select, 0, false, none},
      {none, Select, Unknown, true, none},
      {none, Add, A, true, singleA},
      {none, Add, L, false, none},
      {none, Remove, A, false, none},
      {singleA, Select, A, false, singleA},
      {singleA, Select, L, true, singleL},
      {singleA, Select, C, true, {true, C, false, {}}},
      {singleA, Select, G, true, {true, G, false, {}}},
      {singleA, Select, B, true, {true, B, false, {}}},
      {singleA, Select, 0, true, none},
      {singleA, Select, Unknown, true, none},
      {singleA, Add, B, true, {false, 0, true, {A, B}}},
      {singleA, Add, G, true, multiAG},
      {singleA, Add, A, false, singleA},
      {singleA, Add, C, false, singleA},
      {singleA, Remove, A, false, singleA},
      {singleL, Add, A, false, singleL},
      {singleL, Add, L, false, singleL},
      {singleL, Select, 0, true, none},
      {multiAG, Add, B, true, {false, 0, true, {A, G, B}}},
      {multiAG, Add, A, false, multiAG},
      {multiAG, Add, L, false, multiAG},
      {multiAG, Remove, A, true, {true, G, false, {}}},
      {multiAG, Remove, G, true, singleA},
      {multiAG, Remove, B, false, multiAG},
      {multiAG, Remove, L, false, multiAG},
      {multiAG, Select, Unknown, true, multiAG},
      {multiAG, Select, 0, true, none},
      {multiAG, Select, B, true, {true, B, false, {}}},
  };
  // Indexed by Op, so the order must match the enumerators.
  const char* names[] = {"select", "add", "remove"};
  for (const Case& c : cases) {
    SCOPED_TRACE(Text(c.start) + " " + names[c.op] + " " + scenedump::Hex(c.id));
    SelectionScene f;
    Set(f.scene, c.start);
    // Set has just notified the observer; without this its call would be counted with those of the
    // operation.
    f.observer.calls.clear();
    // Starting from the box's material makes the switch to the sphere's 0xC00002 visible.
    ChangeParameters(f.scene,
                     [&](KSceneParameters& p) { p.CurrentMaterialId = 0xC00001; });  // the box's
    const std::string before = DumpScene(f.scene);
    // Taken from the table, not from the return value, because a call may return true and change
    // nothing.
    const bool changed = !(c.after == c.start);

    bool result = false;
    if (c.op == Select) result = f.scene.SelectObject(c.id, nullptr);
    if (c.op == Add) result = f.scene.AddToSelection(c.id, nullptr);
    if (c.op == Remove) result = f.scene.RemoveFromSelection(c.id, nullptr);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(Text(Of(f.scene)), Text(c.after));
    ExpectGettersFollow(f.scene);
    EXPECT_EQ(f.observer.calls,
              changed ? std::vector<std::string>{"selection"} : std::vector<std::string>{});
    // Selecting the sphere makes its material current in the same step.
    const bool sphereSelected = c.op == Select && c.after.single && c.after.id == B;
    // Merely adding the sphere, as in single A plus B, leaves the current material at 0xC00001.
    EXPECT_EQ(f.scene.GetParameters().CurrentMaterialId, sphereSelected ? 0xC00002u : 0xC00001u);
    // Where the sphere is selected, the selection and the material change still make one step, so
    // a single undo restores both.
    ASSERT_EQ(f.history.GetUndoCount(), changed ? 1u : 0u);
    if (!changed) {
      EXPECT_EQ(DumpScene(f.scene), before);
      continue;
    }
    const std::string after = DumpScene(f.scene);
    f.observer.calls.clear();
    ASSERT_TRUE(f.history.Undo());
    EXPECT_EQ(DumpScene(f.scene), before);
    // Only the first call is compared, so undo may send others after it.
    EXPECT_EQ(f.observer.calls.front(), "selection");
    ExpectGettersFollow(f.scene);
    ASSERT_TRUE(f.history.Redo());
    EXPECT_EQ(DumpScene(f.scene), after);
  }
}

TEST(KSceneSelection, WithAnActionTheChangeJoinsTheCallersStep) {
  SelectionScene f;
  // This action is never added to the history, which is why the undo count stays 0 whatever is
  // recorded in it. The selection goes from single A to multi A and B, then to single B.
  KHistoryAction action(&f.history);
  EXPECT_TRUE(f.scene.SelectObject(A, &action));
  EXPECT_TRUE(f.scene.AddToSelection(B, &action));
  EXPECT_TRUE(f.scene.RemoveFromSelection(A, &action));
  EXPECT_EQ(action.GetItemCount(), 4u) << "three selection items and the current material";
  EXPECT_EQ(f.history.GetUndoCount(), 0u);
}

TEST(KSceneSelection, GroupingNeedsAMultiSelectionOutsideEveryGroup) {
  SelectionScene f;
  EXPECT_FALSE(f.scene.CanGroupSelection()) << "nothing selected";
  f.scene.SelectObject(A, nullptr);
  EXPECT_FALSE(f.scene.CanGroupSelection()) << "a single selection";
  f.scene.AddToSelection(G, nullptr);
  EXPECT_TRUE(f.scene.CanGroupSelection());
  std::vector<unsigned> ids = f.scene.Selection().GetIds();
  ids.push_back(Unknown);
  // Placed by the item, since the list has to hold an id without an object.
  Set(f.scene, {false, 0, true, ids});
  EXPECT_TRUE(f.scene.CanGroupSelection()) << "an id of nothing is passed over";
  f.scene.GetGeometryGroup(G)->Parameters.InGroup = true;
  EXPECT_FALSE(f.scene.CanGroupSelection());
  // Cleared first, so that the last refusal can come from the instance alone.
  f.scene.GetGeometryGroup(G)->Parameters.InGroup = false;
  f.scene.GetGeometryInstance(A)->Parameters.InGroup = true;
  EXPECT_FALSE(f.scene.CanGroupSelection());
}

TEST(KSceneSelection, UndoEndsThePickingOfAPivotCentre) {
  SelectionScene f;
  // Gives the undo below a step to run, as the history starts empty.
  f.scene.SelectObject(A, nullptr);
  f.scene.SetPivotCenterPicking(true);
  f.history.Undo();
  EXPECT_FALSE(f.scene.GetPivotCenterPicking());
  f.scene.SetPivotCenterPicking(true);
  f.scene.SelectObject(A, nullptr);
  EXPECT_FALSE(f.scene.GetPivotCenterPicking()) << "even a refused selection ends it";
}

// An observer hears of a restored selection from inside the undo step, when
// the selected object may not be back yet: every getter answers null then,
// and the object is there once the step has run.
TEST(KSceneSelection, AnObserverReadingDuringUndoFindsNoMissingObject) {
  SelectionScene f;
  f.scene.SelectObject(A, nullptr);
  f.history.Clear();

  struct Reader : KSceneObserver {
    void OnSceneRedraw(KScene*) override {}
    void OnSceneModified(KScene*) override {}
    void OnAnimationChanged(KScene*) override {}
    // The getters are read inside the call and their answers kept, because after the undo step
    // they would answer differently.
    void OnSelectionChanged(KScene* scene) override {
      seen.push_back(Text(Of(*scene)));
      instances.push_back(scene->GetSelected<KGeometryInstance>());
      creators.push_back(scene->GetSelected<KGeometryResourceBaseCreator>() != nullptr);
      // The answers of these calls are dropped; they just have to cope with an object that is
      // missing.
      scene->GetSelected<KGeometryResourceBoxCreator>();
      scene->GetSelected<KGeometryGroup>();
      scene->GetCurrentMaterial();
    }
    std::vector<std::string> seen;
    std::vector<KGeometryInstance*> instances;
    std::vector<bool> creators;
  } reader;
  f.scene.AddObserver(&reader);

  // A step that takes the selected instance out and then records the
  // selection: undo runs it newest first, so the observers hear of the
  // restored selection while the instance is still out.
  KGeometryInstance* box = f.scene.GetGeometryInstance(A);
  auto action = std::make_unique<KHistoryAction>(&f.history);
  action->AddItem(
      std::make_unique<KHistoryItemSceneGeometryInstance>(action.get(), &f.scene, 1, box, nullptr));
  // Run by hand to take the box out. The item then holds it, so the pointer stays valid, and its
  // next run, on undo, puts the box back.
  action->GetItems().back()->Execute();
  // Adding the item does not run it: it keeps single A as the selection to restore, and the Set
  // that follows clears the live one.
  action->AddItem(std::make_unique<KHistoryItemSceneSelection>(action.get(), &f.scene, true, A,
                                                               false, std::vector<unsigned>{}));
  Set(f.scene, {});
  // What Set told it.
  reader.seen.clear();
  reader.instances.clear();
  reader.creators.clear();
  f.history.AddAction(std::move(action));

  ASSERT_TRUE(f.history.Undo());
  EXPECT_EQ(reader.seen, (std::vector<std::string>{"single 0x1"}));
  EXPECT_EQ(reader.instances, (std::vector<KGeometryInstance*>{nullptr}))
      << "the selected instance was not back yet";
  EXPECT_EQ(reader.creators, (std::vector<bool>{false}));
  EXPECT_EQ(f.scene.GetSelected<KGeometryInstance>(), box) << "it is once the step has run";
  ASSERT_TRUE(f.history.Redo());
  EXPECT_EQ(f.scene.GetGeometryInstance(A), nullptr);
  // The list still holds the entry from the undo, so the redo's is the last one.
  EXPECT_EQ(reader.seen.back(), "none");
}

}  // namespace
