// Working in a view with the mouse: which presses pick, what a pick
// selects, ctrl-clicks through nested groups, the pivot-centre pick, the
// routing to the selected object's manipulator, keys, the key frame lists
// and the status text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kmatrix.h"
#include "core/kmouseinfo.h"
#include "core/kprojectioninfo.h"
#include "history/khistory.h"
#include "objects/kbezierspline.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "scene/kscene.h"
#include "support/scenecalls.h"

namespace {

// Unit boxes, a light and a free camera all at the origin, seen through a
// projection that flattens depth: every hit under the mouse at the centre
// of the view lies at depth 0, so only the order of the walk decides.
struct PickScene {
  PickScene() : scene(&history) {
    projection.ProjectedViewMatrix.e[10] = 0.0;
    mouse.SetPixel(50, 50, 100, 100);
  }

  KGeometryInstance* Box() {
    return scene.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeBox, "Box", "", nullptr,
                                                                 nullptr);
  }
  KLight* Light() { return scene.CreateLight(0, "Point light"); }
  KCamera* Camera() {
    KCamera* camera = scene.CreateCamera(0, "Free camera");
    camera->Parameters.Position = KPoint();
    camera->Parameters.Rotation = KRotate();
    return camera;
  }
  KGeometryGroup* Group(const std::vector<unsigned>& members) {
    return scene.CreateGeometry("Group", members, KMatrix(), nullptr);
  }
  void ClearSelection() {
    scene.SelectObject(0, nullptr);
    history.Clear();
  }
  // A press at the centre with the button and modifiers; then its release.
  bool Click(bool right, bool ctrl = false, bool shift = false, bool alt = false) {
    KMouseInfo press = mouse;
    press.Left = !right;
    press.Right = right;
    press.Ctrl = ctrl;
    press.Shift = shift;
    press.Alt = alt;
    const bool taken = scene.MouseDown(press, projection, false);
    if (!right) scene.MouseUp(press, projection);
    return taken;
  }
  unsigned Selected() const {
    return scene.Selection().HasSingle() ? scene.Selection().GetId() : 0;
  }

  KHistory history;
  KScene scene;
  KProjectionInfo projection;
  KMouseInfo mouse;
};

TEST(SceneMouse, TheNearestShownObjectIsPickedInstancesFirstLowerIdsFirst) {
  PickScene s;
  KGeometryInstance* a = s.Box();
  KGeometryInstance* b = s.Box();
  KLight* light = s.Light();
  KCamera* camera = s.Camera();
  KGeometryInstance* member = s.Box();
  KGeometryGroup* group = s.Group({member->Id});
  group->Parameters.Visible = false;
  s.scene.SetEditMode(KEditMode::Select);

  // Each row hides one more object; the next in the walk's order wins.
  struct Row {
    const char* what;
    bool* hide;
    unsigned expected;
  };
  const Row rows[] = {{"all shown", nullptr, a->Id},
                      {"a hidden", &a->Parameters.Visible, b->Id},
                      {"b hidden", &b->Parameters.Visible, light->Id},
                      {"the light hidden", &light->Parameters.Visible, camera->Id}};
  for (const Row& row : rows) {
    if (row.hide != nullptr) *row.hide = false;
    s.ClearSelection();
    EXPECT_TRUE(s.Click(false)) << row.what;
    EXPECT_EQ(s.Selected(), row.expected) << row.what;
  }

  // The camera the view looks through cannot be picked; the member of the
  // hidden group never was. Nothing else is left.
  s.scene.SetActiveCamera(camera->Id, nullptr);
  s.projection.ProjectionKind = KProjectionInfo::KindCamera;
  s.ClearSelection();
  EXPECT_FALSE(s.Click(false));
  EXPECT_EQ(s.Selected(), 0u);
  // With the group shown again its member is picked.
  group->Parameters.Visible = true;
  EXPECT_TRUE(s.Click(false));
  EXPECT_EQ(s.Selected(), member->Id);
}

TEST(SceneMouse, ALeftPressPicksOnlyInSelectModeARightPressInEveryMode) {
  PickScene s;
  KGeometryInstance* box = s.Box();
  for (int mode = 1; mode <= 5; ++mode) {
    for (bool right : {false, true}) {
      s.scene.SetEditMode(static_cast<KEditMode>(mode));
      s.ClearSelection();
      const bool picks = right || mode == 1;
      EXPECT_EQ(s.Click(right), picks) << "mode " << mode << (right ? " right" : " left");
      EXPECT_EQ(s.Selected(), picks ? box->Id : 0u) << "mode " << mode;
      EXPECT_EQ(s.history.GetUndoCount(), picks ? 1u : 0u) << "mode " << mode;
    }
  }
  // A click on empty space is not taken and changes nothing.
  s.scene.SetEditMode(KEditMode::Select);
  s.scene.SelectObject(box->Id, nullptr);
  s.mouse.SetPixel(2, 2, 100, 100);
  EXPECT_FALSE(s.Click(false));
  EXPECT_FALSE(s.Click(true));
  EXPECT_EQ(s.Selected(), box->Id);
}

TEST(SceneMouse, ShiftAddsAltRemovesEachAsOneUndoStep) {
  PickScene s;
  KGeometryInstance* a = s.Box();
  KGeometryInstance* b = s.Box();
  s.scene.SetEditMode(KEditMode::Select);
  s.scene.SelectObject(b->Id, nullptr);
  s.history.Clear();

  EXPECT_TRUE(s.Click(false, false, true));  // a is under the mouse
  EXPECT_TRUE(s.scene.Selection().HasMulti());
  EXPECT_EQ(s.scene.Selection().GetIds(), std::vector<unsigned>({b->Id, a->Id}));
  EXPECT_FALSE(s.Click(false, false, true));  // already there
  EXPECT_TRUE(s.Click(false, false, false, true));
  EXPECT_EQ(s.Selected(), b->Id);
  EXPECT_EQ(s.history.GetUndoCount(), 2u);
  ASSERT_TRUE(s.history.Undo());
  EXPECT_TRUE(s.scene.Selection().HasMulti());
}

TEST(SceneMouse, CtrlClicksClimbThroughNestedGroupsAndStartAgain) {
  PickScene s;
  KGeometryInstance* inner = s.Box();
  KGeometryGroup* g1 = s.Group({inner->Id});
  KGeometryGroup* g2 = s.Group({g1->Id});
  s.scene.SetEditMode(KEditMode::Select);
  s.ClearSelection();

  std::vector<unsigned> picked;
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(s.Click(false, true));
    picked.push_back(s.Selected());
  }
  EXPECT_EQ(picked, std::vector<unsigned>({g1->Id, g2->Id, g1->Id, g2->Id}));
  // With the instance itself selected the next click takes its group.
  s.scene.SelectObject(inner->Id, nullptr);
  EXPECT_EQ(s.scene.Objects().ResolveGroupPick(inner->Id, s.scene.Selection()), g1->Id);

  // An instance in no group, a light and an unknown id stand for themselves.
  KGeometryInstance* loose = s.Box();
  KLight* light = s.Light();
  EXPECT_EQ(s.scene.Objects().ResolveGroupPick(loose->Id, s.scene.Selection()), loose->Id);
  EXPECT_EQ(s.scene.Objects().ResolveGroupPick(light->Id, s.scene.Selection()), light->Id);
  EXPECT_EQ(s.scene.Objects().ResolveGroupPick(0x999, s.scene.Selection()), 0x999u);
  EXPECT_EQ(s.scene.Objects().ResolveGroupPick(g2->Id, s.scene.Selection()), g2->Id);

  // A loop of a damaged document still ends.
  g2->Parameters.InGroup = true;
  g2->Parameters.ParentGroupId = g1->Id;
  s.scene.SelectObject(0, nullptr);
  EXPECT_EQ(s.scene.Objects().ResolveGroupPick(inner->Id, s.scene.Selection()), g1->Id);
}

TEST(SceneMouse, PivotCentrePickingTakesAnInstanceOnly) {
  PickScene s;
  KGeometryInstance* box = s.Box();
  KLight* light = s.Light();
  KGeometryInstance* selected = s.Box();
  selected->Parameters.Visible = false;  // out of the way of the pick
  box->Parameters.BasePivot = KPoint(0.25f, 0.5f, 0.0f);
  s.scene.SelectObject(selected->Id, nullptr);
  s.scene.SetEditMode(KEditMode::Select);
  s.scene.SetPivotCenterPicking(true);
  EXPECT_EQ(s.scene.GetStatusText(), "Select object as pivot point center");

  // Only the light is under the mouse: not an instance, picking stays on.
  box->Parameters.Visible = false;
  EXPECT_FALSE(s.Click(true));
  EXPECT_TRUE(s.scene.GetPivotCenterPicking());
  EXPECT_EQ(s.scene.GetStatusText(), "Select object as pivot point center");

  box->Parameters.Visible = true;
  EXPECT_TRUE(s.Click(false));
  EXPECT_FALSE(s.scene.GetPivotCenterPicking());
  EXPECT_EQ(s.Selected(), selected->Id);
  EXPECT_EQ(selected->Parameters.BasePivot, box->Parameters.BasePivot);
  EXPECT_EQ(s.scene.GetStatusText(), "");
  (void)light;
}

TEST(SceneMouse, EditModesEndPivotPickingExceptSelectAndMovePivot) {
  PickScene s;
  SceneCalls calls;
  s.scene.AddObserver(&calls);
  for (int mode = 0; mode <= 5; ++mode) {
    s.scene.SetPivotCenterPicking(true);
    calls.calls.clear();
    s.scene.SetEditMode(static_cast<KEditMode>(mode));
    EXPECT_EQ(OperationOf(s.scene.GetEditMode()), mode);
    EXPECT_EQ(s.scene.GetPivotCenterPicking(), mode == 0 || mode == 1 || mode == 5)
        << "mode " << mode;
    EXPECT_EQ(calls.calls, std::vector<std::string>({"redraw"}));
  }
  // Any selection ends it too.
  s.scene.SetPivotCenterPicking(true);
  s.scene.SelectObject(s.Box()->Id, nullptr);
  EXPECT_FALSE(s.scene.GetPivotCenterPicking());
}

// The manipulator of the selected object takes a left press on one of its
// handles in modes 2 to 5, so that the press neither picks nor reaches the
// view; hidden, the object gets no press.
TEST(SceneMouse, PressesGoToTheShownSelectedObjectsManipulator) {
  PickScene s;
  s.projection = KProjectionInfo();
  KGeometryInstance* box = s.Box();
  s.scene.SetEditMode(KEditMode::Move);
  s.scene.SelectObject(box->Id, nullptr);
  // Find a point over a handle of the move manipulator.
  KMouseInfo over;
  bool found = false;
  for (int y = 0; y < 100 && !found; y += 2) {
    for (int x = 0; x < 100 && !found; x += 2) {
      over.SetPixel(x, y, 100, 100);
      found = box->HitTestManipulator(2, over, s.projection) != 0;
    }
  }
  ASSERT_TRUE(found);
  over.Left = true;
  EXPECT_TRUE(s.scene.MouseMove(over, s.projection));
  EXPECT_TRUE(s.scene.MouseDown(over, s.projection, false));
  EXPECT_TRUE(box->Dragging);
  // The drag's readout ends the caption until the release.
  EXPECT_EQ(s.scene.GetStatusText().rfind("Move: ", 0), 0u) << s.scene.GetStatusText();
  EXPECT_TRUE(s.scene.MouseUp(over, s.projection));
  EXPECT_FALSE(box->Dragging);
  EXPECT_EQ(s.scene.GetStatusText(), "");

  box->Parameters.Visible = false;
  EXPECT_FALSE(s.scene.MouseMove(over, s.projection));
  EXPECT_FALSE(s.scene.MouseDown(over, s.projection, false));
  EXPECT_FALSE(box->Dragging);
  // In select mode nothing is routed.
  box->Parameters.Visible = true;
  s.scene.SetEditMode(KEditMode::Select);
  EXPECT_FALSE(s.scene.MouseMove(over, s.projection));
  EXPECT_TRUE(s.scene.MouseUp(over, s.projection));
}

// Keys at frames that tell the tracks apart: position 5 and 10, rotation
// 20, scale 30, a camera's target 10 and 15.
void Key(KBezierSpline* track, std::initializer_list<int> frames) {
  KBezierSpline empty(nullptr, nullptr, 0);
  *track = empty;
  for (int frame : frames) track->SetKey(frame, KPoint(), nullptr);
}

TEST(SceneKeys, TheListsSplitTheTracksByTheEditMode) {
  PickScene s;
  KGeometryInstance* box = s.Box();
  Key(box->PositionSpline.get(), {5, 10});
  Key(box->RotationSpline.get(), {20});
  Key(box->ScaleSpline.get(), {30});
  KGeometryGroup* group = s.Group({});
  Key(group->PositionSpline.get(), {5, 10});
  Key(group->RotationSpline.get(), {20});
  Key(group->ScaleSpline.get(), {30});
  KLight* light = s.Light();
  Key(light->PositionSpline.get(), {5});
  Key(light->RotationSpline.get(), {20});
  KCamera* camera = s.scene.CreateCamera(1, "Target camera");
  Key(camera->PositionSpline.get(), {10, 5});
  Key(camera->TargetSpline.get(), {10, 15});
  Key(camera->RotationSpline.get(), {20});
  KCamera* free = s.scene.CreateCamera(0, "Free camera");
  Key(free->PositionSpline.get(), {5});
  Key(free->RotationSpline.get(), {20});

  using Frames = std::vector<int>;
  struct Row {
    unsigned id;
    int mode;
    Frames active;
    Frames other;
  };
  const Row rows[] = {
      {box->Id, 1, {}, {5, 10, 20, 30}},  {box->Id, 2, {5, 10}, {20, 30}},
      {box->Id, 3, {30}, {5, 10, 20}},    {box->Id, 4, {20}, {5, 10, 30}},
      {box->Id, 5, {}, {5, 10, 20, 30}},  {group->Id, 3, {30}, {5, 10, 20}},
      {light->Id, 2, {5}, {20}},          {light->Id, 3, {}, {5, 20}},
      {light->Id, 4, {20}, {5}},          {camera->Id, 1, {}, {5, 10, 15, 20}},
      {camera->Id, 2, {5, 10, 15}, {20}}, {camera->Id, 4, {20}, {5, 10, 15}},
      {free->Id, 2, {5}, {20}},
  };
  for (const Row& row : rows) {
    s.scene.SelectObject(row.id, nullptr);
    s.scene.SetEditMode(static_cast<KEditMode>(row.mode));
    Frames active;
    Frames other;
    s.scene.GetKeyFrames(KScene::KeyTracks::EditModeTrack, active);
    s.scene.GetKeyFrames(KScene::KeyTracks::OtherTracks, other);
    EXPECT_EQ(active, row.active) << std::hex << row.id << " mode " << row.mode;
    EXPECT_EQ(other, row.other) << std::hex << row.id << " mode " << row.mode;
  }

  // Frames are appended to what the list holds; a multi-selection adds none.
  s.scene.SelectObject(box->Id, nullptr);
  s.scene.SetEditMode(KEditMode::Move);
  Frames appended = {99};
  s.scene.GetKeyFrames(KScene::KeyTracks::EditModeTrack, appended);
  EXPECT_EQ(appended, Frames({99, 5, 10}));
  s.scene.AddToSelection(group->Id, nullptr);
  Frames none;
  s.scene.GetKeyFrames(KScene::KeyTracks::EditModeTrack, none);
  s.scene.GetKeyFrames(KScene::KeyTracks::OtherTracks, none);
  EXPECT_TRUE(none.empty());
}

TEST(SceneKeys, SetKeyKeysTheSelectedObjectAtTheCurrentFrame) {
  PickScene s;
  KGeometryInstance* box = s.Box();
  KGeometryInstance* other = s.Box();
  for (KGeometryInstance* instance : {box, other}) {
    Key(instance->PositionSpline.get(), {});
    Key(instance->RotationSpline.get(), {});
    Key(instance->ScaleSpline.get(), {});
  }
  s.scene.SetCurrentFrame(7);
  s.scene.ApplyCurrentFrame();
  s.scene.SetEditMode(KEditMode::Rotate);

  // A multi-selection keys nothing.
  s.scene.SelectObject(box->Id, nullptr);
  s.scene.AddToSelection(other->Id, nullptr);
  s.scene.SetKey(true);
  EXPECT_FALSE(box->RotationSpline->HasKeyAtFrame(7));

  s.scene.SelectObject(box->Id, nullptr);
  s.scene.SetKey(false);
  EXPECT_TRUE(box->RotationSpline->HasKeyAtFrame(7));
  EXPECT_FALSE(box->ScaleSpline->HasKeyAtFrame(7));
  s.scene.SetKey(true);
  EXPECT_TRUE(box->PositionSpline->HasKeyAtFrame(7));
  EXPECT_TRUE(box->ScaleSpline->HasKeyAtFrame(7));
  EXPECT_FALSE(other->PositionSpline->HasKeyAtFrame(7));
}

}  // namespace
