// What the scene gives its animated objects: the frame, edit mode and
// auto-key flag, the maps of lights and cameras, and the frame change.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/kmatrix.h"
#include "history/khistory.h"
#include "history/khistoryaction.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/khistoryitemscenecamera.h"
#include "objects/khistoryitemscenelight.h"
#include "objects/klight.h"
#include "scene/kscene.h"
#include "scene/kscenedocumentwriter.h"
#include "scene/ksceneobserver.h"
#include "support/logcapture.h"
#include "support/scenecalls.h"

namespace {

TEST(KSceneAnimation, ANewSceneStartsAtFrameOneInMoveMode) {
  KScene scene(nullptr);
  EXPECT_EQ(scene.GetCurrentFrame(), 1);
  EXPECT_EQ(scene.GetEditMode(), KEditMode::Move);
  EXPECT_FALSE(scene.GetAutoKey());
  SceneCalls observer;
  scene.AddObserver(&observer);
  scene.SetAutoKey(true);
  EXPECT_TRUE(scene.GetAutoKey());
  EXPECT_EQ(observer.calls, std::vector<std::string>{"redraw"});
  scene.SetCurrentFrame(0);
  EXPECT_EQ(scene.GetCurrentFrame(), 0) << "no range check";
  EXPECT_EQ(observer.calls.size(), 1u) << "a frame is set without a notice";
}

// Undo of a new light takes it out of the map; the light survives with its
// tracks and comes back under the same id. A deletion still undoable when
// the history is cleared deletes the camera (the leak check would see it
// otherwise).
TEST(KSceneAnimation, LightsAndCamerasLeaveAndReturnByTheirItems) {
  KHistory history;
  KScene scene(&history);
  auto owned = std::make_unique<KLight>(&scene, &history, "Light 1",
                                        scene.Objects().NextId(KSceneObjects::LightIds), 0);
  KLight* light = owned.get();
  light->PositionSpline->SetKey(1, KPoint(1, 2, 3), nullptr);
  scene.Attach(std::move(owned));
  auto action = std::make_unique<KHistoryAction>(&history);
  action->AddItem(
      std::make_unique<KHistoryItemSceneLight>(action.get(), &scene, 1, light, nullptr));
  history.AddAction(std::move(action));
  EXPECT_EQ(scene.Objects().Find<KLight>(KScene::FirstLightId), light);

  history.Undo();
  EXPECT_EQ(scene.Objects().Find<KLight>(KScene::FirstLightId), nullptr);
  EXPECT_EQ(light->PositionSpline->GetKeyCount(), 1);
  history.Redo();
  EXPECT_EQ(scene.Objects().Find<KLight>(KScene::FirstLightId), light);

  scene.Attach(std::make_unique<KCamera>(&scene, &history, "Camera 1", KScene::FirstCameraId, 1));
  KCamera* camera = scene.Objects().Find<KCamera>(KScene::FirstCameraId);
  ASSERT_NE(camera, nullptr);
  history.AddHistory(
      std::make_unique<KHistoryItemSceneCamera>(nullptr, &scene, scene.Detach(*camera)));
  EXPECT_EQ(scene.Objects().Find<KCamera>(KScene::FirstCameraId), nullptr);
  history.Clear();
  EXPECT_EQ(scene.Objects().Find<KCamera>(0x123), nullptr);
}

// A frame change commits every object's pending pose into one step and
// evaluates them at the new frame; with nothing pending it adds no step.
TEST(KSceneAnimation, ApplyCurrentFrameMakesOneStepOfPendingPoses) {
  KHistory history;
  KScene scene(&history);
  scene.Attach(std::make_unique<KLight>(&scene, &history, "L", KScene::FirstLightId, 0));
  scene.Attach(std::make_unique<KCamera>(&scene, &history, "C", KScene::FirstCameraId, 1));
  KLight* light = scene.Objects().Find<KLight>(KScene::FirstLightId);
  KCamera* camera = scene.Objects().Find<KCamera>(KScene::FirstCameraId);
  light->PositionSpline->SetKey(1, KPoint(0, 0, 0), nullptr);
  light->PositionSpline->SetKey(11, KPoint(10, 0, 0), nullptr);
  const std::size_t steps = history.GetUndoCount();

  scene.SetCurrentFrame(6);
  scene.ApplyCurrentFrame();
  EXPECT_EQ(history.GetUndoCount(), steps) << "nothing pending";
  EXPECT_FLOAT_EQ(light->Parameters.Position.x, 5.0f);

  light->SetPosition(KPoint(9, 9, 9), true);
  camera->SetPositionAndTarget(KPoint(4, 4, 4), KPoint(1, 1, 1), true);
  const std::size_t moved = history.GetUndoCount();
  scene.SetCurrentFrame(11);
  scene.ApplyCurrentFrame();
  ASSERT_EQ(history.GetUndoCount(), moved + 1);
  EXPECT_FLOAT_EQ(light->Parameters.Position.x, 10.0f);
  EXPECT_FALSE(camera->Parameters.Position != KCamera::TargetedPosition);
  history.Undo();
  EXPECT_FALSE(light->Parameters.Position != KPoint(9, 9, 9));
  EXPECT_FALSE(camera->Parameters.Target != KPoint(1, 1, 1));
}

// Member lists link members to their groups when a document is read; a
// list that would make a group its own ancestor, or claim a member twice,
// is refused with a log line and the member stays at the top level.
TEST(KSceneAnimation, LinkingMembersRefusesCyclesAndSecondClaims) {
  KScene written(nullptr);
  auto group = [&](unsigned id, std::vector<std::uint32_t> members) {
    auto g = std::make_unique<KGeometryGroup>(&written, nullptr, "g", id, KMatrix());
    g->Parameters.ChildIds = std::move(members);
    written.Attach(std::move(g));
  };
  written.Attach(std::make_unique<KGeometryInstance>(&written, nullptr, "box", 1, 0));
  group(0xA00001, {0xA00002, 1});
  group(0xA00002, {0xA00001, 0xA00003});
  group(0xA00003, {0xA00003, 1});
  std::ostringstream document;
  ASSERT_TRUE(KSceneDocumentWriter(written).SaveDocument(document));
  KScene scene(nullptr);
  LogCapture log;
  ASSERT_TRUE(scene.LoadDocument(document.str()));
  const KGeometryGroupParameters& a = scene.GetGeometryGroup(0xA00001)->Parameters;
  const KGeometryGroupParameters& b = scene.GetGeometryGroup(0xA00002)->Parameters;
  const KGeometryGroupParameters& c = scene.GetGeometryGroup(0xA00003)->Parameters;
  EXPECT_FALSE(a.InGroup) << "the link back to the group's own member is refused";
  EXPECT_TRUE(b.InGroup);
  EXPECT_EQ(b.ParentGroupId, 0xA00001u);
  EXPECT_EQ(c.ParentGroupId, 0xA00002u) << "a group is not its own member";
  EXPECT_EQ(scene.GetGeometryInstance(1)->Parameters.ParentGroupId, 0xA00001u);
  EXPECT_EQ(log.Lines().size(), 3u);
  KMatrix m;
  scene.GetGeometryInstance(1)->MultFullMatrix(m, true);
}

// A frame change evaluates instances and groups with the other objects.
TEST(KSceneAnimation, AFrameChangeEvaluatesInstancesAndGroups) {
  KHistory history;
  KScene scene(&history);
  auto owned = std::make_unique<KGeometryInstance>(&scene, &history, "box", 1, 0);
  KGeometryInstance* instance = owned.get();
  scene.Attach(std::move(owned));
  {
    KHistoryAction scratch(nullptr);
    instance->PositionSpline->SetKey(1, KPoint(), &scratch);
    instance->PositionSpline->SetKey(11, KPoint(10, 0, 0), &scratch);
  }
  instance->Parameters.Position = KPoint(0, 5, 0);
  scene.SetCurrentFrame(6);
  scene.ApplyCurrentFrame();
  EXPECT_EQ(instance->FramePosition, instance->Parameters.Position);
  EXPECT_GT(instance->Parameters.Position.x, 0.0f);
  EXPECT_EQ(history.GetUndoCount(), 1u) << "the unkeyed pose change is one step";
}

}  // namespace
