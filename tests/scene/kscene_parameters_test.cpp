// The scene settings: edits through the setters become one undo step each,
// and the view records.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/koptions.h"
#include "history/khistory.h"
#include "history/khistoryaction.h"
#include "scene/khistoryitemscene.h"
#include "scene/kscene.h"
#include "support/scenecalls.h"
#include "support/scenedump.h"
#include "support/sceneparameters.h"

namespace {

using Calls = std::vector<std::string>;

// Checks the scene's settings record: its defaults, edits through SetSetting, the camera and
// material ids it holds, the history item that swaps it, and the view records kept beside it. A
// setter called with false opens an edit or continues it, and one called with true commits it, so
// a whole drag becomes at most one undo step. The tests compare step counts, observer calls in
// order and dumps of the whole scene. View records stand apart, as they neither make steps nor
// mark the scene modified.
TEST(KSceneParameters, ANewRecordHasTheDefaultsAndTheOptionsBackground) {
  // The options are global, so the old colour is put back as soon as the record is built. The
  // record reads the option while it is constructed, and the later restore does not change it.
  const int saved = GetOptions().defaultSceneBackgroundColor;
  GetOptions().defaultSceneBackgroundColor = 0x336699;
  KSceneParameters p;
  GetOptions().defaultSceneBackgroundColor = saved;
  EXPECT_EQ(p.BackgroundColor.ToRGB(), 0x336699);
  EXPECT_EQ(p.AmbientColor.ToRGB(), 0);
  EXPECT_FLOAT_EQ(p.AmbientColor.a, 1.0f);
  EXPECT_EQ(p.Width, 640);
  EXPECT_EQ(p.Height, 300);
  EXPECT_EQ(p.FramesPerSecond, 24);
  EXPECT_FLOAT_EQ(p.NearZ, 0.001f);
  EXPECT_FLOAT_EQ(p.FarZ, 50.0f);
  EXPECT_EQ(p.TotalFrames, 500);
  EXPECT_EQ(p.Reserved, 2);
  EXPECT_TRUE(p.PlayAfterLoad && p.LoopPlay);
  EXPECT_FALSE(p.PlayOnMouseOver || p.EnableResizing || p.EnableMouseEvents);
  EXPECT_EQ(p.ActiveCameraId, 0u);
  EXPECT_EQ(p.CurrentMaterialId, 0u);
}

// Each edit is a series of setter calls as the scene page makes them; the
// steps it leaves are undone and redone against the whole scene.
TEST(KSceneParameters, AnEditBecomesOneStepThatUndoAndRedoExchange) {
  // Taken from a fresh record, so the float cases start from exactly the value the scene holds.
  const float nearZ = KSceneParameters().NearZ;
  struct Case {
    const char* name;
    std::function<void(KScene&)> edit;
    std::size_t steps;
    std::function<bool(const KSceneParameters&)> after;
    Calls calls;  // what the observer heard during the edit
  } cases[] = {
      {"a drag then a commit",
       [](KScene& s) {
         // The first call opens the edit at 640 and the second commits 900. The undo must
         // therefore go from 900 to 640 and never stop at 800.
         s.SetSetting(&KSceneParameters::Width, 800, false);
         s.SetSetting(&KSceneParameters::Width, 900, true);
       },
       1,
       [](const KSceneParameters& p) { return p.Width == 900; },
       {"redraw", "modified", "redraw", "modified"}},
      {"an edit ending at the start value",
       [](KScene& s) {
         // The commit compares with the value from before the edit opened. 640 to 700 and back to
         // 640 leaves no step, though both calls still notify the observer.
         s.SetSetting(&KSceneParameters::Width, 700, false);
         s.SetSetting(&KSceneParameters::Width, 640, true);
       },
       0,
       [](const KSceneParameters& p) { return p.Width == 640; },
       {"redraw", "modified", "redraw", "modified"}},
      {"two fields in one open edit",
       [](KScene& s) {
         // An open edit covers the whole record, not one field. Committing Height at 500 also
         // records the Width of 800 that was never committed itself.
         s.SetSetting(&KSceneParameters::Width, 800, false);
         s.SetSetting(&KSceneParameters::Height, 400, false);
         s.SetSetting(&KSceneParameters::Height, 500, true);
       },
       1,
       [](const KSceneParameters& p) { return p.Width == 800 && p.Height == 500; },
       {"redraw", "modified", "redraw", "modified", "redraw", "modified"}},
      {"a float committed at its start value",
       [nearZ](KScene& s) { s.SetSetting(&KSceneParameters::NearZ, nearZ, true); },
       0,
       [nearZ](const KSceneParameters& p) { return p.NearZ == nearZ; },
       {"redraw", "modified"}},
      {"a float one step away",
       [nearZ](KScene& s) {
         // The adjacent float is the smallest possible change, so a comparison with a tolerance
         // would lose this step.
         s.SetSetting(&KSceneParameters::NearZ, std::nextafter(nearZ, 1.0f), true);
       },
       1,
       [nearZ](const KSceneParameters& p) { return p.NearZ > nearZ; },
       {"redraw", "modified"}},
      {"the background it already has",
       [](KScene& s) {
         s.SetSetting(&KSceneParameters::BackgroundColor, s.GetParameters().BackgroundColor.ToRGB(),
                      true);
       },
       0,
       [](const KSceneParameters&) { return true; },
       {"redraw", "modified"}},
      {"another ambient colour",
       [](KScene& s) { s.SetSetting(&KSceneParameters::AmbientColor, 0x80FF10, true); },
       1,
       [](const KSceneParameters& p) {
         // The colour is given as red, green and blue only, and alpha must stay at 1.
         return p.AmbientColor.ToRGB() == 0x80FF10 && p.AmbientColor.a == 1.0f;
       },
       {"redraw", "modified"}},
      {"a playback switch notifies modified only",
       [](KScene& s) { s.SetSetting(&KSceneParameters::PlayAfterLoad, false, true); },
       1,
       [](const KSceneParameters& p) { return !p.PlayAfterLoad; },
       {"modified"}},
      {"every other setter once",
       [](KScene& s) {
         // Nine calls leave the edit open and the tenth commits, which gives one step for ten
         // fields. The first six notify redraw and modified, the last four switches only modified,
         // hence sixteen calls in the list.
         s.SetSetting(&KSceneParameters::FramesPerSecond, 30, false);
         s.SetSetting(&KSceneParameters::OffsetX, 5, false);
         s.SetSetting(&KSceneParameters::OffsetY, -5, false);
         s.SetSetting(&KSceneParameters::FarZ, 80.0f, false);
         s.SetSetting(&KSceneParameters::TotalFrames, 100, false);
         s.SetSetting(&KSceneParameters::Antialiasing, 3, false);
         s.SetSetting(&KSceneParameters::LoopPlay, false, false);
         s.SetSetting(&KSceneParameters::PlayOnMouseOver, true, false);
         s.SetSetting(&KSceneParameters::EnableResizing, true, false);
         s.SetSetting(&KSceneParameters::EnableMouseEvents, true, true);
       },
       1,
       [](const KSceneParameters& p) {
         return p.FramesPerSecond == 30 && p.OffsetX == 5 && p.OffsetY == -5 && p.FarZ == 80.0f &&
                p.TotalFrames == 100 && p.Antialiasing == 3 && !p.LoopPlay && p.PlayOnMouseOver &&
                p.EnableResizing && p.EnableMouseEvents;
       },
       {"redraw", "modified", "redraw", "modified", "redraw", "modified", "redraw", "modified",
        "redraw", "modified", "redraw", "modified", "modified", "modified", "modified",
        "modified"}},
  };
  // A new history and scene for each case keep the step counts and the observer list free of
  // earlier cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KHistory history;
    KScene scene(&history);
    SceneCalls observer;
    scene.AddObserver(&observer);
    const std::string before = DumpScene(scene);
    c.edit(scene);
    EXPECT_TRUE(c.after(scene.GetParameters()));
    EXPECT_FALSE(scene.Settings().IsEditing()) << "a commit closes the edit";
    EXPECT_EQ(observer.calls, c.calls);
    // This one asserts, because the undo below needs exactly the step that was counted.
    ASSERT_EQ(history.GetUndoCount(), c.steps);
    if (c.steps == 0) {
      EXPECT_EQ(DumpScene(scene), before);
      continue;
    }
    const std::string after = DumpScene(scene);
    // The calls and the modified flag of the edit itself are cleared, so what is checked next can
    // only come from the undo.
    observer.calls.clear();
    scene.ClearModified();
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(DumpScene(scene), before);
    EXPECT_EQ(observer.calls, (Calls{"redraw", "modified", "animation"}))
        << "undo tells all three whatever the setter told";
    EXPECT_TRUE(scene.IsModified());
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(DumpScene(scene), after);
  }
}

TEST(KSceneParameters, CommitAndCancelCloseTheEditAndRecordOnlyWithAnOpenOne) {
  KHistory history;
  KScene scene(&history);
  scene.CommitParametersChange(nullptr);
  EXPECT_EQ(history.GetUndoCount(), 0u) << "no open edit: nothing recorded";

  // The edit is left open on purpose: cancelling drops the way back to the old value but does not
  // restore it.
  scene.SetSetting(&KSceneParameters::Width, 1000, false);
  scene.CancelParametersChange();
  EXPECT_FALSE(scene.Settings().IsEditing());
  EXPECT_EQ(scene.GetParameters().Width, 1000) << "cancel keeps the value and records nothing";
  EXPECT_EQ(history.GetUndoCount(), 0u);

  KHistoryAction action(&history);
  scene.SetSetting(&KSceneParameters::Height, 10, false);
  scene.CommitParametersChange(&action);
  EXPECT_EQ(action.GetItemCount(), 1u) << "with an action the item goes into it";
  EXPECT_EQ(history.GetUndoCount(), 0u);

  // A scene may have no history at all. The commit must still close the edit, or the next one
  // would continue it.
  KScene orphan(nullptr);
  orphan.SetSetting(&KSceneParameters::Width, 1, false);
  orphan.CommitParametersChange(nullptr);
  EXPECT_FALSE(orphan.Settings().IsEditing()) << "without a history only the edit closes";
}

TEST(KSceneParameters, ActiveCameraAlwaysRecordsAndCurrentMaterialOnlyOnAChange) {
  KHistory history;
  KScene scene(&history);
  SceneCalls observer;
  scene.AddObserver(&observer);
  // Id 0 is already the active camera, and the step is recorded all the same. The current material
  // behaves differently: setting its present id returns without a step and without marking the
  // scene modified.
  EXPECT_TRUE(scene.SetActiveCamera(0, nullptr));
  EXPECT_EQ(history.GetUndoCount(), 1u) << "the same id still records a step";
  EXPECT_TRUE(scene.IsModified());
  EXPECT_TRUE(observer.calls.empty()) << "no notification";

  scene.ClearModified();
  scene.SetCurrentMaterial(0, nullptr);
  EXPECT_EQ(history.GetUndoCount(), 1u);
  EXPECT_FALSE(scene.IsModified());

  // The setter does not check that the material exists. The id is stored and makes a step, and
  // only the lookup then returns null.
  scene.SetCurrentMaterial(0xC00002, nullptr);
  EXPECT_EQ(history.GetUndoCount(), 2u);
  EXPECT_EQ(observer.calls, (Calls{"modified", "animation"}));
  EXPECT_EQ(scene.GetCurrentMaterial(), nullptr) << "no material of that id";

  // With an action: recorded there, and the caller notifies.
  observer.calls.clear();
  KHistoryAction action(&history);
  scene.SetCurrentMaterial(0xC00003, &action);
  scene.SetActiveCamera(0x600001, &action);
  EXPECT_EQ(action.GetItemCount(), 2u);
  EXPECT_TRUE(observer.calls.empty());
  EXPECT_EQ(history.GetUndoCount(), 2u);

  // The item holds the record as it was, an open edit's value included.
  scene.SetSetting(&KSceneParameters::Width, 123, false);
  // The step keeps the record as it stands before the camera changes: Width 123 from the open edit
  // and camera 0x600001.
  scene.SetActiveCamera(0x600002, nullptr);
  // Width becomes 1 after the step was recorded, so the 123 found after the undo can only come
  // from the item's copy.
  ChangeParameters(scene, [&](KSceneParameters& p) { p.Width = 1; });
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(scene.GetParameters().Width, 123);
  EXPECT_EQ(scene.GetParameters().ActiveCameraId, 0x600001u);
}

TEST(KSceneParameters, TheItemSwapsOnlyForOperationZeroAndStartsFromDefaults) {
  KScene scene(nullptr);
  SceneCalls observer;
  scene.AddObserver(&observer);
  ChangeParameters(scene, [&](KSceneParameters& p) { p.Width = 77; });
  KSceneParameters saved;
  saved.Width = 5;

  // Operation 1 succeeds and notifies the observer like any other, but the saved Width of 5 does
  // not reach the scene.
  KHistoryItemScene other(nullptr, 1, &scene, &saved);
  EXPECT_TRUE(other.Execute());
  EXPECT_EQ(scene.GetParameters().Width, 77) << "another operation changes nothing";
  EXPECT_EQ(observer.calls, (Calls{"redraw", "modified", "animation"}));

  // With no record passed the item holds the defaults. Executing swaps the two records, so the
  // scene gets 640 and the item keeps the scene's 77.
  KHistoryItemScene defaults(nullptr, 0, &scene, nullptr);
  EXPECT_TRUE(defaults.Execute());
  EXPECT_EQ(scene.GetParameters().Width, 640);
  EXPECT_EQ(defaults.GetParameters().Width, 77);
  defaults.Release();
  // A second release must be harmless.
  defaults.Release();
  EXPECT_EQ(scene.GetParameters().Width, 640) << "release leaves the scene alone";
}

TEST(KSceneParameters, ViewRecordsAreKeptPerIndexWithoutUndo) {
  KHistory history;
  KScene scene(&history);
  // The outputs start with recognisable values, so a failed lookup that wrote into them would
  // show.
  KPoint rotation(1, 2, 3);
  KVector pan(4, 5, 6);
  float zoom = 7;
  unsigned mode = 7;
  EXPECT_FALSE(scene.GetViews().GetViewport(3, rotation, pan, zoom, mode));
  EXPECT_EQ(rotation.x, 1.0f) << "outputs untouched";
  EXPECT_EQ(mode, 7u);

  scene.SetViewportParameters(2, KPoint(10, 20, 30), KVector(0, 1, 0), 2.5f, 4);
  // The same index again replaces the first record, which is why one view remains, with the values
  // of this call.
  scene.SetViewportParameters(2, KPoint(-10, 0, 0), KVector(1, 0, 0), 0.5f, 6);
  scene.SetActiveViewport(2, 1);
  EXPECT_EQ(scene.GetViews().Viewports().size(), 1u);
  ASSERT_TRUE(scene.GetViews().GetViewport(2, rotation, pan, zoom, mode));
  EXPECT_EQ(rotation.x, -10.0f);
  EXPECT_EQ(pan.x, 1.0f);
  EXPECT_EQ(zoom, 0.5f);
  EXPECT_EQ(mode, 6u);
  int view = 0, four = 0;
  scene.GetViews().GetActive(view, four);
  EXPECT_EQ(view, 2);
  EXPECT_EQ(four, 1);
  EXPECT_EQ(history.GetUndoCount(), 0u);
  EXPECT_FALSE(scene.IsModified());

  // Frame 0 is accepted as given and not raised to 1.
  scene.SetCurrentFrame(0);
  EXPECT_EQ(scene.GetCurrentFrame(), 0);
}

}  // namespace
