// Dragging with the manipulators: the press, the motion steps of the four
// modes with their snap remainders, the cursor kept near the press, the
// release with one undo step or with keys, and the status text.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "history/khistory.h"
#include "manipulatorfixtures.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "spyobjectscene.h"

namespace {

KMouseInfo Shifted(const KMouseInfo& m, float dx, float dy) {
  return MouseAt(m.Position.x + dx, m.Position.y + dy);
}

class ManipulatorDrag : public ::testing::Test {
 protected:
  ManipulatorDrag() {
    scene.autoKey = true;
    scene.currentFrame = 10;
    GetOptions().snap = false;
    cursor.position = KPoint2(500, 500);
    auto owned = std::make_unique<KGeometryInstance>(&scene, &history, "box", 1, 7);
    instance = owned.get();
    scene.Attach(std::move(owned));
  }

  // A press at from, then one motion to each of the positions.
  template <class T>
  bool Drag(T& object, int mode, const KMouseInfo& from,
            std::initializer_list<KMouseInfo> motions = {}) {
    const bool taken = object.MouseDown(mode, from, view);
    for (const KMouseInfo& m : motions) object.MouseMove(mode, m, view);
    return taken;
  }

  OptionsGuard options;
  FakeCursor cursor;
  KHistory history;
  SpyObjectScene scene;
  KGeometryInstance* instance = nullptr;
  KProjectionInfo view = OrthoView();
};

// The X arrow lies along view x from 0 to 0.25: a motion of the mouse by d
// along x is worth d scene units.
TEST_F(ManipulatorDrag, SnappingAppliesWholeStepsAndKeepsTheRemainder) {
  struct Case {
    bool snap;
    float step;
    float motion;
    float applied;
    float kept;
  } cases[] = {
      {false, 0.1f, 0.25f, 0.25f, 0.0f},
      {true, 0.2f, 0.25f, 0.2f, 0.05f},
      // Truncation towards zero.
      {true, 0.1f, -0.19f, -0.1f, -0.09f},
      // A step below a thousandth does not snap.
      {true, 0.0004f, 0.25f, 0.25f, 0.0f},
  };
  for (const Case& c : cases) {
    instance->Parameters.Position = KPoint();
    GetOptions().snap = c.snap;
    GetOptions().moveSnap = c.step;
    const KMouseInfo press = MouseAt(0.125f, 0.0f);
    ASSERT_TRUE(Drag(*instance, Move, press, {Shifted(press, c.motion, 0)}));
    EXPECT_NEAR(instance->Parameters.Position.x, c.applied, 1e-5f) << c.step;
    EXPECT_NEAR(instance->MoveRemainder.x, c.kept, 1e-5f) << c.step;
    EXPECT_EQ(instance->Parameters.Position.y, 0.0f);
    instance->MouseUp(Move, press, view, false);
  }

  // The next motion adds to what was kept: 0.05 + 0.25 applies 0.2 more.
  GetOptions().moveSnap = 0.2f;
  instance->Parameters.Position = KPoint();
  const KMouseInfo press = MouseAt(0.125f, 0.0f);
  Drag(*instance, Move, press, {Shifted(press, 0.25f, 0), Shifted(press, 0.5f, 0)});
  EXPECT_NEAR(instance->Parameters.Position.x, 0.4f, 1e-5f);
  EXPECT_NEAR(instance->MoveRemainder.x, 0.1f, 1e-5f);
}

// In a view from above and aside every mouse motion has x, y and z parts in
// the scene; a handle changes only its own axes.
TEST_F(ManipulatorDrag, AMoveChangesTheAxesOfItsHandleOnly) {
  view.ProjectedViewMatrix = KMatrix();
  view.ProjectedViewMatrix.RotateX(-60);
  view.ProjectedViewMatrix.RotateZ(-45);
  struct Case {
    KPoint on;
    int code;
    bool x, y, z;
  } cases[] = {
      {KPoint(0.15f, 0, 0), 1, true, false, false},
      {KPoint(0, 0, 0.15f), 4, false, false, true},
      {KPoint(0.07f, 0.07f, 0), 3, true, true, false},
  };
  for (const Case& c : cases) {
    instance->Parameters.Position = KPoint();
    const KMouseInfo press = MouseOver(view, c.on);
    ASSERT_TRUE(Drag(*instance, Move, press, {Shifted(press, 0.05f, 0.08f)}));
    EXPECT_EQ(instance->ActiveAxes, c.code);
    const KPoint& p = instance->Parameters.Position;
    EXPECT_EQ(p.x != 0.0f, c.x) << c.code;
    EXPECT_EQ(p.y != 0.0f, c.y) << c.code;
    EXPECT_EQ(p.z != 0.0f, c.z) << c.code;
    instance->MouseUp(Move, press, view, true);
  }
}

TEST_F(ManipulatorDrag, TheCentreBoxScalesAllAxesByTheSumABarItsOwnAxis) {
  KPoint& scale = instance->Parameters.Scale;
  const KMouseInfo centre = MouseAt(0.0f, 0.0f);
  ASSERT_TRUE(Drag(*instance, Scale, centre, {Shifted(centre, 0.1f, 0.05f)}));
  EXPECT_EQ(instance->ActiveAxes, 7);
  ExpectPointNear(scale, KPoint(1.15f, 1.15f, 1.15f));
  instance->MouseUp(Scale, centre, view, true);

  scale = KPoint(1, 1, 1);
  const KMouseInfo bar = MouseAt(0.15f, 0.0f);
  Drag(*instance, Scale, bar, {Shifted(bar, 0.1f, 0.05f)});
  ExpectPointNear(scale, KPoint(1.1f, 1, 1));
  // No component drops below a thousandth.
  instance->MouseMove(Scale, Shifted(bar, -3.0f, 0), view);
  ExpectPointNear(scale, KPoint(0.001f, 1, 1));
}

// A bar is dragged along the axis it is drawn on: turned with the
// instance's rotation with auto-key on, with the base rotation with it off.
TEST_F(ManipulatorDrag, TheScaleBarFollowsTheTurnedAxis) {
  for (const bool autoKey : {true, false}) {
    scene.autoKey = autoKey;
    KGeometryInstanceParameters& p = instance->Parameters;
    p.Rotation = p.BaseRotation = KRotate();
    p.Scale = p.BaseScale = KPoint(1, 1, 1);
    (autoKey ? p.Rotation : p.BaseRotation) = KRotate(0, 0, 90);
    // The X bar now lies along the scene's Y.
    const KMouseInfo press = MouseAt(0.0f, 0.15f);
    ASSERT_TRUE(Drag(*instance, Scale, press, {Shifted(press, 0.0f, 0.1f)}));
    EXPECT_EQ(instance->ActiveAxes, 1);
    ExpectPointNear(autoKey ? p.Scale : p.BaseScale, KPoint(1.1f, 1, 1));
    instance->MouseUp(Scale, press, view, autoKey);
  }
}

// A member of a turned group moves in the group's space: its X arrow points
// along the scene's Y and a motion along it changes Position.x.
TEST_F(ManipulatorDrag, AMemberMovesInItsGroupsSpace) {
  auto group = std::make_unique<KGeometryGroup>(&scene, &history, "group", 9, KMatrix());
  group->Parameters.Rotation = KRotate(0, 0, 90);
  scene.Attach(std::move(group));
  instance->Parameters.InGroup = true;
  instance->Parameters.ParentGroupId = 9;
  const KMouseInfo press = MouseAt(0.0f, 0.125f);
  ASSERT_TRUE(Drag(*instance, Move, press, {Shifted(press, 0.0f, 0.1f)}));
  EXPECT_EQ(instance->ActiveAxes, 1);
  ExpectPointNear(instance->Parameters.Position, KPoint(0.1f, 0, 0));
}

// In perspective the object follows the mouse: the displacement is measured
// at the depth of the manipulator centre, here a member of a group that
// stands 5 units farther from the eye than the group's origin.
TEST_F(ManipulatorDrag, InPerspectiveTheCentreFollowsTheMouse) {
  const float k = 0.5f;
  const double nearPlane = 1.0;
  const double farPlane = 100.0;
  KMatrix& v = view.ProjectedViewMatrix;
  v = KMatrix();
  v.e[0] = v.e[5] = 1.0 / k;
  v.e[10] = (farPlane + nearPlane) / (nearPlane - farPlane);
  v.e[11] = -1.0;
  v.e[14] = 2.0 * farPlane * nearPlane / (nearPlane - farPlane);
  v.e[15] = 0.0;
  v.Translate(0, 0, -10);
  view.Eye = KPoint(0, 0, 10);
  view.HalfFovTangent = k;
  auto group = std::make_unique<KGeometryGroup>(&scene, &history, "group", 9, KMatrix());
  group->Parameters.Position = KPoint(0, 0, -5);
  scene.Attach(std::move(group));
  instance->Parameters.InGroup = true;
  instance->Parameters.ParentGroupId = 9;
  instance->Parameters.Position = KPoint(0, 0, -5);
  const KPoint centre(0, 0, -10);
  const float s = 1.0f / (20.0f * k);
  const KMouseInfo press = MouseOver(view, centre + KPoint(0.25f / s, 0, 0));
  ASSERT_TRUE(Drag(*instance, Move, press, {Shifted(press, 0.1f, 0)}));
  ASSERT_EQ(instance->ActiveAxes, 1);
  const KPoint moved = centre + KPoint(instance->Parameters.Position.x, 0, 0);
  EXPECT_NEAR(moved.Transform(v).x - centre.Transform(v).x, 0.1f, 1e-4f);
}

// The Z ring has a radius of 0.25 in the view; the mouse on its sample 30
// grabs sample 26, whose tangent points on towards the ring's ahead point.
class RingDrag : public ManipulatorDrag {
 protected:
  KMouseInfo press = MouseAt(0.25f * std::sin(std::numbers::pi_v<float> / 6),
                             0.25f * std::cos(std::numbers::pi_v<float> / 6));
  KMouseInfo Along(float distance) const {
    const float a = 26.0f * std::numbers::pi_v<float> / 180.0f;
    return Shifted(press, distance * std::cos(a), -distance * std::sin(a));
  }
};

TEST_F(RingDrag, OneRadiusAlongTheTangentTurnsBy45Degrees) {
  ASSERT_TRUE(Drag(*instance, Rotate, press, {Along(0.25f)}));
  EXPECT_EQ(instance->ActiveAxes, 4);
  EXPECT_NEAR(instance->Parameters.Rotation.z, -45.0f, 0.1f);
  EXPECT_NEAR(instance->RotateTotal.z, -45.0f, 0.1f);
  EXPECT_EQ(instance->Parameters.Rotation.x, 0.0f);
  // Back to the press point: away from the ahead point turns positively.
  instance->MouseMove(Rotate, press, view);
  EXPECT_NEAR(instance->Parameters.Rotation.z, 0.0f, 0.1f);
}

TEST_F(RingDrag, MotionsBelowAStepTurnNothing) {
  Drag(*instance, Rotate, press);
  for (int i = 1; i <= 10; ++i) instance->MouseMove(Rotate, Along(0.0002f * i), view);
  EXPECT_EQ(instance->Parameters.Rotation.z, 0.0f);

  // Snapped to 5 degrees: a motion worth 12 turns by 10 and keeps 2.
  GetOptions().snap = true;
  GetOptions().rotateSnap = 5.0f;
  Drag(*instance, Rotate, press, {Along(0.25f * 12 / 45)});
  EXPECT_NEAR(instance->Parameters.Rotation.z, -10.0f, 1e-3f);
  EXPECT_NEAR(instance->RotateRemainder.z, -2.0f, 0.06f);
  EXPECT_EQ(instance->GetManipulationText(Rotate), "Rotate: 0.00, 0.00, -10.00");
}

// Past 200 pixels from the press the cursor is put back and the next motion
// is measured from the press.
TEST_F(ManipulatorDrag, TheCursorIsPutBackPast200Pixels) {
  const KMouseInfo press = MouseAt(0.125f, 0.0f);
  Drag(*instance, Move, press);
  cursor.position = KPoint2(700, 500);
  instance->MouseMove(Move, Shifted(press, 0.1f, 0), view);
  EXPECT_EQ(cursor.warps, 0);
  cursor.position = KPoint2(701, 500);
  instance->MouseMove(Move, Shifted(press, 0.15f, 0), view);
  EXPECT_EQ(cursor.warps, 1);
  EXPECT_EQ(cursor.position, KPoint2(500, 500));
  EXPECT_EQ(instance->LastMouse.Position.x, press.Position.x);
  instance->MouseMove(Move, Shifted(press, 0.05f, 0), view);
  EXPECT_NEAR(instance->Parameters.Position.x, 0.2f, 1e-5f);
}

TEST_F(ManipulatorDrag, APressAndReleaseWithoutMotionKeysOnlyWithAutoKey) {
  struct Case {
    int mode;
    KMouseInfo on;
    bool autoKey;
    std::size_t steps;
    KBezierSpline* keyed;
  } cases[] = {
      {Move, MouseAt(0.125f, 0), false, 0, nullptr},
      {Scale, MouseAt(0.15f, 0), false, 0, nullptr},
      {Rotate, MouseAt(0.125f, 0.2165f), false, 0, nullptr},
      {Move, MouseAt(0.125f, 0), true, 1, instance->PositionSpline.get()},
      {Scale, MouseAt(0.15f, 0), true, 1, instance->ScaleSpline.get()},
      {Rotate, MouseAt(0.125f, 0.2165f), true, 1, instance->RotationSpline.get()},
      // The pivot is never keyed.
      {MovePivot, MouseAt(0.125f, 0), true, 0, nullptr},
  };
  for (const Case& c : cases) {
    scene.autoKey = c.autoKey;
    const std::size_t before = history.GetUndoCount();
    ASSERT_TRUE(instance->MouseDown(c.mode, c.on, view)) << c.mode;
    scene.received.clear();
    EXPECT_TRUE(instance->MouseUp(c.mode, c.on, view, c.autoKey));
    EXPECT_EQ(history.GetUndoCount() - before, c.steps) << c.mode << " " << c.autoKey;
    for (KBezierSpline* track : {instance->PositionSpline.get(), instance->RotationSpline.get(),
                                 instance->ScaleSpline.get()})
      EXPECT_EQ(track->HasKeyAtFrame(10), track == c.keyed) << c.mode << " " << c.autoKey;
    EXPECT_FALSE(instance->Dragging);
    EXPECT_EQ(instance->ActiveAxes, 0);
    EXPECT_FALSE(scene.received.empty());
    if (c.keyed != nullptr) history.Undo();
  }
}

TEST_F(ManipulatorDrag, ADragWithAutoKeyOffIsOneUndoStep) {
  scene.autoKey = false;
  const KMouseInfo press = MouseAt(0.125f, 0.0f);
  Drag(*instance, Move, press, {Shifted(press, 0.1f, 0), Shifted(press, 0.2f, 0)});
  instance->MouseUp(Move, press, view, false);
  ExpectPointNear(instance->Parameters.BasePosition, KPoint(0.2f, 0, 0));
  ASSERT_EQ(history.GetUndoCount(), 1u);
  history.Undo();
  ExpectPointNear(instance->Parameters.BasePosition, KPoint());
}

TEST_F(ManipulatorDrag, NoHandleWithoutAManipulatorScale) {
  KProjectionInfo flat = OrthoView({}, 0.0f);
  EXPECT_FALSE(instance->MouseDown(Move, MouseAt(0.0f, 0.0f), flat));
  KProjectionInfo onTheEye = OrthoView();
  onTheEye.HalfFovTangent = 0.5f;
  EXPECT_FALSE(instance->MouseDown(Rotate, MouseAt(0.0f, 0.0f), onTheEye));
  EXPECT_FALSE(instance->Dragging);
  // Outside the manipulator modes a press only records the mouse.
  EXPECT_FALSE(instance->MouseDown(1, MouseAt(0.3f, 0.2f), view));
  EXPECT_EQ(instance->DownMouse.Position.x, 0.3f);
  EXPECT_EQ(instance->DownCursor, KPoint2(500, 500));
}

TEST_F(ManipulatorDrag, TheStatusTextOfEachMode) {
  instance->MoveTotal = KPoint(1.5f, 0, -0.25f);
  instance->ScaleTotal = KPoint(0.1f, 0.1f, 0.1f);
  instance->RotateTotal = KRotate(15, 0, 0);
  instance->Dragging = true;
  instance->ActiveAxes = 1;
  struct Case {
    int mode;
    const char* text;
  } cases[] = {
      {Move, "Move: 1.500, 0.000, -0.250"},
      {Scale, "Scale: 0.100, 0.100, 0.100"},
      {Rotate, "Rotate: 15.00, 0.00, 0.00"},
      {MovePivot, "Pivot move: 1.500, 0.000, -0.250"},
      {1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(instance->GetManipulationText(c.mode), c.text);
  // A key drag and no drag show nothing.
  instance->ActiveAxes = 0;
  EXPECT_EQ(instance->GetManipulationText(Move), "");
  instance->ActiveAxes = 1;
  instance->Dragging = false;
  EXPECT_EQ(instance->GetManipulationText(Move), "");
}

TEST_F(ManipulatorDrag, ACamerasTargetArrowMovesTheTargetOnly) {
  scene.autoKey = false;
  KCamera camera(&scene, &history, "camera", 2, KCamera::TypeTarget);
  camera.Parameters.Position = KPoint();
  camera.Parameters.Target = KPoint(1, 0, 0);
  camera.FramePosition = camera.Parameters.Position;
  camera.FrameTarget = camera.Parameters.Target;
  const KMouseInfo press = MouseAt(1.125f, 0.0f);
  ASSERT_TRUE(Drag(camera, Move, press, {Shifted(press, 0.1f, 0)}));
  EXPECT_EQ(camera.ActiveAxes, 8);
  ExpectPointNear(camera.Parameters.Target, KPoint(1.1f, 0, 0));
  ExpectPointNear(camera.Parameters.Position, KPoint());
  EXPECT_EQ(camera.GetManipulationText(Move), "Target move: 0.100, 0.000, 0.000");
  camera.Parameters.Position = KPoint(0, -0.5f, 0);
  EXPECT_EQ(camera.GetManipulationText(Move),
            "Move: 0.000, -0.500, 0.000Target move: 0.100, 0.000, 0.000");
  camera.Parameters.Position = KPoint();
  camera.MouseUp(Move, press, view, false);
  ASSERT_EQ(history.GetUndoCount(), 1u);
  history.Undo();
  ExpectPointNear(camera.Parameters.Target, KPoint(1, 0, 0));
  EXPECT_EQ(camera.GetManipulationText(Move), "");
}

// A second press on the ring right after a release takes it again, redraws
// and counts the rotation from 0.
TEST_F(RingDrag, ACameraRingDragStartsAgainFromZero) {
  KCamera camera(&scene, &history, "camera", 2, KCamera::TypeFree);
  camera.Parameters.Position = KPoint();
  camera.Parameters.Rotation = KRotate();
  ASSERT_TRUE(Drag(camera, Rotate, press, {Along(0.25f)}));
  EXPECT_EQ(camera.ActiveAxes, 4);
  EXPECT_NEAR(camera.Parameters.Rotation.z, -45.0f, 0.1f);
  EXPECT_EQ(camera.GetManipulationText(Rotate).substr(0, 22), "Rotate: 0.00, 0.00, -4");
  camera.MouseUp(Rotate, press, view, true);
  scene.received.clear();
  ASSERT_TRUE(camera.MouseDown(Rotate, press, view));
  EXPECT_EQ(scene.received.size(), 1u);
  EXPECT_EQ(camera.GetManipulationText(Rotate), "Rotate: 0.00, 0.00, 0.00");
}

TEST_F(ManipulatorDrag, ALightMovesInMoveModeAndTurnsOnlyWhenDirectional) {
  KLight point(&scene, &history, "point", 3, KLight::TypePoint);
  point.Parameters.Position = KPoint();
  point.FramePosition = KPoint();
  EXPECT_FALSE(point.MouseDown(Rotate, MouseAt(0.125f, 0.2165f), view));
  EXPECT_FALSE(point.Dragging);
  const KMouseInfo press = MouseAt(0.01f, 0.2f);
  ASSERT_TRUE(Drag(point, Move, press, {Shifted(press, 0.3f, 0.1f)}));
  ExpectPointNear(point.Parameters.Position, KPoint(0, 0.1f, 0));
  EXPECT_EQ(point.GetManipulationText(Move), "Move: 0.000, 0.100, 0.000");
  point.MouseUp(Move, press, view, true);
  EXPECT_TRUE(point.PositionSpline->HasKeyAtFrame(10));

  KLight sun(&scene, &history, "sun", 4, KLight::TypeDirectional);
  sun.Parameters.Position = KPoint();
  sun.Parameters.Rotation = KRotate();
  EXPECT_TRUE(sun.MouseDown(Rotate, MouseAt(0.125f, 0.2165f), view));
  EXPECT_EQ(sun.ActiveAxes, 4);
}

}  // namespace
