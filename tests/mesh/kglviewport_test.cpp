/*
 * Tests the viewport's camera, mouse, wheel and keyboard handling through a fake window.
 * FakeViewport answers the window queries from plain fields and counts the calls, so a test
 * changes a field, sends an event and reads the camera back. Two coordinate systems are in play:
 * events carry client pixels, while the cursor field holds screen pixels that long drags and space
 * bar pans use to put the pointer back. Navigation by mouse needs an active view, which is why
 * most drag tests call Activate before the press.
 */
#include "mesh/kglviewport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The viewport's camera and input logic on a host without a window: no GL
// call is made by anything tested here.
namespace {

// Stands in for the window. The client size is 400 by 300 unless a test changes it, so the centre
// is (200, 150), and 200 and 150 pixels equal one unit in normalised coordinates.
class FakeViewport : public KGLViewport {
 public:
  int width = 400;
  int height = 300;
  bool focus = false;
  int invalidates = 0;
  int repaints = 0;
  int updates = 0;
  KPoint2 cursor{1000, 500};
  std::vector<KPoint2> warps;
  bool cursorVisible = true;

  FakeViewport() {
    // The lambda counts into this very object; a copied view would go on counting into the
    // original.
    OnUpdateComponents = [this](KGLViewport*) { ++updates; };
  }

  int ClientWidth() const override { return width; }
  int ClientHeight() const override { return height; }
  bool HasFocus() const override { return focus; }
  void TakeFocus() override { focus = true; }
  void Invalidate() override { ++invalidates; }
  void Repaint() override { ++repaints; }
  // There is no GL context here, so making one current reports failure.
  bool MakeCurrent() override { return false; }
  void SwapBuffers() override {}
  KPoint2 GetCursorScreenPosition() const override { return cursor; }
  void SetCursorScreenPosition(int x, int y) override {
    // The fake cursor really moves, so the viewport's next query sees the new place, as it would
    // on a desktop.
    cursor = KPoint2(x, y);
    warps.push_back(cursor);
  }
  void ShowCursor(bool visible) override { cursorVisible = visible; }

  // An active, focused view, as after the owner made it the active one.
  void Activate() {
    focus = true;
    // Activation causes one repaint, which tests that count repaints must include.
    SetActive(true);
  }
};

// Rotations do not commute, so X, then Y, then Z is part of what the tests compare against.
KMatrix Rotation(float x, float y, float z) {
  KMatrix m;
  m.RotateX(x);
  m.RotateY(y);
  m.RotateZ(z);
  return m;
}

void ExpectMatrixNear(const KMatrix& actual, const KMatrix& expected, double tolerance = 1e-5) {
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(actual.e[i], expected.e[i], tolerance) << "element " << i;
  }
}

}  // namespace

TEST(KGLViewport, ViewModesPresetTheirRotationAndName) {
  struct Case {
    int mode;
    const char* name;
    float x, y, z;
    // How often the owner's update callback must fire during the mode change.
    int updates;
  };
  // Camera and top, both with a zero rotation, expect no update call; the other five expect one.
  const Case cases[] = {
      {ViewModeCamera, "CAMERA", 0, 0, 0, 0},   {ViewModeFront, "FRONT", -90, 0, 0, 1},
      {ViewModeBack, "BACK", -90, 0, 180, 1},   {ViewModeLeft, "LEFT", -90, 0, -90, 1},
      {ViewModeRight, "RIGHT", -90, 0, 90, 1},  {ViewModeTop, "TOP", 0, 0, 0, 0},
      {ViewModeBottom, "BOTTOM", 180, 0, 0, 1},
  };
  for (const Case& c : cases) {
    FakeViewport view;
    // Starting from a turned, panned and zoomed view proves that the mode change itself resets all
    // three. Setting the state must not fire the update callback, or the counts would be off.
    view.SetViewState(ViewModePerspective, KRotate(10, 20, 30), KVector(1, 2, 3), 2.5f);
    view.SetViewMode(c.mode);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(view.GetViewMode(), c.mode);
    EXPECT_EQ(view.GetViewName(), c.name);
    EXPECT_EQ(view.updates, c.updates);
    EXPECT_FLOAT_EQ(view.GetZoom(), 1.0f);
    EXPECT_FALSE(view.GetPan() != KVector(0, 0, 0));
    ExpectMatrixNear(view.GetViewRotation(), Rotation(c.x, c.y, c.z));
  }
  EXPECT_STREQ(KGLViewport::GetViewModeName(ViewModeUser), "USER");
  // Numbers outside the known modes, above or below, fall back to USER and must not index past the
  // names.
  EXPECT_STREQ(KGLViewport::GetViewModeName(42), "USER");
  EXPECT_STREQ(KGLViewport::GetViewModeName(-1), "USER");
}

TEST(KGLViewport, PerspectiveAndUserKeepTheCamera) {
  for (int mode : {ViewModePerspective, ViewModeUser}) {
    FakeViewport view;
    // The rotation, pan and zoom are all unusual values, so any reset by the mode change would
    // show.
    view.SetViewState(ViewModeTop, KRotate(10, 20, 30), KVector(1, 2, 3), 2.5f);
    const KMatrix before = view.GetViewRotation();
    view.SetViewMode(mode);
    ExpectMatrixNear(view.GetViewRotation(), before);
    EXPECT_FLOAT_EQ(view.GetZoom(), 2.5f);
    EXPECT_FLOAT_EQ(view.GetPan().y, 2.0f);
    EXPECT_EQ(view.updates, 0);
    EXPECT_GT(view.invalidates, 0);
  }
}

TEST(KGLViewport, ResetViewTurnsASideViewIntoUser) {
  FakeViewport top;
  top.SetViewMode(ViewModeTop);
  // The reset gives a slanted rotation that no longer fits the name TOP, so the mode becomes USER
  // and the owner is told once.
  top.ResetView();
  EXPECT_EQ(top.GetViewMode(), ViewModeUser);
  EXPECT_EQ(top.GetViewName(), "USER");
  EXPECT_EQ(top.updates, 1);
  ExpectMatrixNear(top.GetViewRotation(), Rotation(-80, 0, -10));

  FakeViewport perspective;
  perspective.SetViewState(ViewModePerspective, KRotate(5, 5, 5), KVector(1, 1, 1), 3.0f);
  // Perspective is not tied to one rotation: it keeps its mode, and the owner gets no update call.
  perspective.ResetView();
  EXPECT_EQ(perspective.GetViewMode(), ViewModePerspective);
  EXPECT_EQ(perspective.updates, 0);
  EXPECT_FLOAT_EQ(perspective.GetZoom(), 1.0f);
  ExpectMatrixNear(perspective.GetViewRotation(), Rotation(-80, 0, -10));
}

TEST(KGLViewport, ViewStateRoundTrips) {
  struct Case {
    int mode;
    KRotate angles;
    KVector pan;
    float zoom;
  };
  const Case cases[] = {
      {ViewModePerspective, KRotate(-80, 0, -10), KVector(0, 0, 0), 1.0f},
      {ViewModeUser, KRotate(-90, 35, 170), KVector(1.5f, -2, 0.25f), 0.3f},
      {ViewModeFront, KRotate(-90, 0, 0), KVector(0, 4, 0), 7.0f},
  };
  for (const Case& c : cases) {
    FakeViewport first;
    first.SetViewState(c.mode, c.angles, c.pan, c.zoom);
    KRotate angles;
    KVector pan;
    float zoom = 0;
    int mode = -1;
    // The mode comes last here but first in SetViewState, so the arguments cannot be passed on in
    // the same order.
    first.GetViewState(angles, pan, zoom, mode);
    FakeViewport second;
    second.SetViewState(mode, angles, pan, zoom);
    // Matrices are compared instead of angles, because different angle triples can describe the
    // same rotation.
    ExpectMatrixNear(second.GetViewRotation(), first.GetViewRotation());
    EXPECT_EQ(second.GetViewMode(), c.mode);
    EXPECT_FALSE(second.GetPan() != c.pan);
    EXPECT_FLOAT_EQ(second.GetZoom(), c.zoom);
    EXPECT_EQ(second.updates, 0);
  }
  // A side view the user rotated: it is USER now and comes back as such.
  FakeViewport rotated;
  rotated.SetViewMode(ViewModeLeft);
  rotated.Activate();
  rotated.width = rotated.height = 0;  // circle radius 0: every drag rolls
  // With a size of zero the centre is (0, 0). The press lies to its right and the move ends
  // straight below it, a quarter turn of roll.
  rotated.MouseDown(KMouseButton::Left, KShift::Left, 10, 0);
  rotated.MouseMove(KShift::Left, 0, 10);
  rotated.ResetView();
  KRotate angles;
  KVector pan;
  float zoom = 0;
  int mode = -1;
  rotated.GetViewState(angles, pan, zoom, mode);
  FakeViewport restored;
  restored.SetViewState(mode, angles, pan, zoom);
  ExpectMatrixNear(restored.GetViewRotation(), rotated.GetViewRotation());
  EXPECT_EQ(restored.GetViewMode(), ViewModeUser);
}

TEST(KGLViewport, WheelZoomsByATenthANotchAndSmoothlyBetween) {
  // The deltas of one gesture, and the zoom after each.
  struct Case {
    const char* name;
    std::vector<int> deltas;
    // Holds one value for each delta, since the loop indexes both lists together.
    std::vector<float> zooms;
  };
  // A notch is 120 and changes the zoom by a tenth of its value at the start of that notch, in
  // proportion: 30 adds 0.1 * 30 / 120 = 0.025. For {90, 90} the first 30 of the second event
  // complete the notch at 1.1, and the other 60 add half a tenth of 1.1, giving 1.155. Two notches
  // in one event take two tenths of 1.0, hence 0.8 and not 0.81. A delta of -1200 would reach zero
  // and stops at 0.01.
  const Case cases[] = {
      {"a notch out", {120}, {1.1f}},
      {"a notch in", {-120}, {0.9f}},
      {"two notches in one event", {-240}, {0.8f}},
      {"a touchpad's quarters", {30, 30, 30, 30}, {1.025f, 1.05f, 1.075f, 1.1f}},
      {"a fine wheel's eighths, in",
       {-15, -15, -15, -15, -15, -15, -15, -15},
       {0.9875f, 0.975f, 0.9625f, 0.95f, 0.9375f, 0.925f, 0.9125f, 0.9f}},
      // Past a notch the next tenth is of the zoom the notch reached.
      {"a notch and a half", {90, 90}, {1.075f, 1.155f}},
      {"out and back", {60, -90, 30}, {1.05f, 0.975f, 1.0f}},
      {"never below a hundredth", {-1200, -30}, {0.01f, 0.01f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeViewport view;
    for (std::size_t i = 0; i < c.deltas.size(); ++i) {
      // Taken afresh for each event, so every one must ask for a redraw, even when the zoom is
      // held at its lower limit.
      const int invalidates = view.invalidates;
      EXPECT_TRUE(view.DoMouseWheel(0, c.deltas[i], 0, 0));
      EXPECT_NEAR(view.GetZoom(), c.zooms[i], 1e-6) << i;
      EXPECT_GT(view.invalidates, invalidates);
    }
  }
  // Four quarters end exactly where one notch does.
  FakeViewport quarters;
  FakeViewport notch;
  for (int i = 0; i < 4; ++i) quarters.DoMouseWheel(0, 30, 0, 0);
  notch.DoMouseWheel(0, 120, 0, 0);
  // The equality is exact. Compounding each quarter would give 1.025 to the fourth power, about
  // 1.1038 instead of 1.1.
  EXPECT_EQ(quarters.GetZoom(), notch.GetZoom());

  // A zoom set otherwise is where the wheel starts from: the part of a
  // notch turned before it is forgotten.
  FakeViewport view;
  view.DoMouseWheel(0, 60, 0, 0);
  view.SetViewState(ViewModeUser, KRotate(), KVector(), 2.0f);
  // Half a notch from 2.0 adds half a tenth of it: 2.0 + 0.1 = 2.1. If the earlier half still
  // counted, this turn would complete a notch instead.
  view.DoMouseWheel(0, 60, 0, 0);
  EXPECT_NEAR(view.GetZoom(), 2.1f, 1e-6);

  FakeViewport camera;
  camera.SetViewMode(ViewModeCamera);
  // The camera view reports the wheel as handled but keeps its zoom.
  EXPECT_TRUE(camera.DoMouseWheel(0, 120, 0, 0));
  EXPECT_TRUE(camera.DoMouseWheel(0, 30, 0, 0));
  EXPECT_FLOAT_EQ(camera.GetZoom(), 1.0f);
}

TEST(KGLViewport, PressesThatStartNoNavigation) {
  int handledCalls = 0;
  // This handler counts the press and leaves the handled flag alone, so the viewport remains free
  // to navigate.
  auto count = [&](KGLViewport*, KMouseButton, unsigned, int, int, bool&) { ++handledCalls; };

  // The first press into an inactive view only takes the focus.
  FakeViewport inactive;
  inactive.OnHandledMouseDown = count;
  inactive.MouseDown(KMouseButton::Left, KShift::Left, 5, 5);
  EXPECT_TRUE(inactive.focus);
  EXPECT_FALSE(inactive.IsDragging());
  EXPECT_EQ(handledCalls, 0);

  // A right press reaches the owner but does not navigate.
  FakeViewport right;
  right.Activate();
  right.OnHandledMouseDown = count;
  // The owner is called first and navigation is decided afterwards, which is why the count rises
  // although no drag begins.
  right.MouseDown(KMouseButton::Right, KShift::Right, 5, 5);
  EXPECT_EQ(handledCalls, 1);
  EXPECT_FALSE(right.IsDragging());

  // A press the owner takes does not navigate either.
  FakeViewport taken;
  taken.Activate();
  taken.OnHandledMouseDown = [](KGLViewport*, KMouseButton, unsigned, int, int, bool& handled) {
    handled = true;
  };
  taken.MouseDown(KMouseButton::Left, KShift::Left, 5, 5);
  EXPECT_FALSE(taken.IsDragging());

  // In the camera view a left drag does not move the view.
  FakeViewport camera;
  camera.SetViewMode(ViewModeCamera);
  camera.Activate();
  camera.MouseDown(KMouseButton::Left, KShift::Left, 5, 5);
  EXPECT_FALSE(camera.IsDragging());

  // The press that comes with a double click is swallowed, the next is not.
  FakeViewport twice;
  twice.Activate();
  twice.OnHandledMouseDown = count;
  // The lambda shares one counter across all the views in this test, so it is set back before the
  // next exact count.
  handledCalls = 0;
  // The double click is reported before its press. It must swallow exactly that one press, or the
  // following click would be lost.
  twice.DblClick();
  twice.MouseDown(KMouseButton::Left, KShift::Left | KShift::Double, 5, 5);
  EXPECT_EQ(handledCalls, 0);
  EXPECT_FALSE(twice.IsDragging());
  twice.MouseDown(KMouseButton::Left, KShift::Left, 5, 5);
  EXPECT_EQ(handledCalls, 1);
  EXPECT_TRUE(twice.IsDragging());
}

TEST(KGLViewport, MouseMoveEndsDragsAndSkipsInactiveViews) {
  int moves = 0;
  FakeViewport view;
  view.OnMouseMove = [&](KGLViewport*, unsigned, int, int) { ++moves; };
  view.MouseMove(0, 1, 1);
  EXPECT_EQ(moves, 0);  // inactive: no event

  view.Activate();
  view.MouseDown(KMouseButton::Left, KShift::Left, 5, 5);
  ASSERT_TRUE(view.IsDragging());
  // The shift state carries the held button; while it contains Left, the drag goes on.
  view.MouseMove(KShift::Left, 6, 6);
  EXPECT_EQ(moves, 1);
  EXPECT_TRUE(view.IsDragging());
  // A drag is measured against the client size at the press. After a resize those measures no
  // longer hold, so the next move ends it.
  view.width = 500;  // resized during the drag
  view.MouseMove(KShift::Left, 7, 7);
  EXPECT_FALSE(view.IsDragging());

  view.MouseDown(KMouseButton::Left, KShift::Left, 5, 5);
  // The release may never arrive, for instance when it happens over another window, so a move
  // without the button must end the drag too.
  view.MouseMove(0, 8, 8);  // the left button is no longer down
  EXPECT_FALSE(view.IsDragging());
  view.MouseDown(KMouseButton::Left, KShift::Left, 5, 5);
  // Losing the focus ends a drag at once, without waiting for another mouse event.
  view.FocusLost();
  EXPECT_FALSE(view.IsDragging());
}

TEST(KGLViewport, RollTurnsByTheChangeOfAngleAroundTheCentre) {
  FakeViewport view;
  view.Activate();
  // Radius 0 before the first paint: every press lies outside the circle.
  view.MouseDown(KMouseButton::Left, KShift::Left, 300, 150);  // right of the centre (200, 150)
  view.MouseMove(KShift::Left, 200, 50);                       // above it
  // With y pointing down, angles run clockwise on the screen: right of the centre is 0 and above
  // it is 270. The turn is the start angle less the current one, 0 - 270 = -270, and is not folded
  // into 90.
  EXPECT_FLOAT_EQ(view.GetPendingRotation().z, 0.0f - 270.0f);
  EXPECT_FLOAT_EQ(view.GetPendingRotation().x, 0.0f);
}

TEST(KGLViewport, ScaleDragZoomsByTheVerticalMove) {
  FakeViewport view;
  view.SetNavigationMode(NavigationScale);
  view.Activate();
  view.MouseDown(KMouseButton::Left, KShift::Left, 200, 150);
  // The move is 75 pixels down out of a half height of 150, so the zoom grows by 0.5 to 1.5.
  view.MouseMove(KShift::Left, 200, 225);  // half the half height down
  EXPECT_NEAR(view.GetZoom(), 1.5f, 1e-6);
  // The top edge lies a full half height above the press, which would bring the zoom to zero; it
  // stops at 0.01.
  view.MouseMove(KShift::Left, 200, 0);
  EXPECT_NEAR(view.GetZoom(), 0.01f, 1e-6);
}

TEST(KGLViewport, MoveDragPansWithTheCursor) {
  FakeViewport view;
  // The top view has no rotation, so a horizontal drag shows up in the pan's x alone.
  view.SetViewMode(ViewModeTop);
  view.SetNavigationMode(NavigationMove);
  view.Activate();
  view.MouseDown(KMouseButton::Left, KShift::Left, 200, 150);
  // 100 pixels of a half width of 200 give 0.5.
  view.MouseMove(KShift::Left, 300, 150);  // half the half width right
  // Before any paint the projection is the identity: the pan follows the
  // normalised cursor one to one.
  EXPECT_NEAR(view.GetPan().x, 0.5f, 1e-5);
  EXPECT_NEAR(view.GetPan().y, 0.0f, 1e-5);
}

TEST(KGLViewport, DragFarFromThePressPutsTheCursorBack) {
  FakeViewport view;
  // In scale mode a jump caused by moving the cursor back would show up as a change of zoom.
  view.SetNavigationMode(NavigationScale);
  view.Activate();
  view.cursor = KPoint2(1000, 500);
  view.MouseDown(KMouseButton::Left, KShift::Left, 200, 150);
  // The distance is taken on the screen from the cursor's place at the press. Exactly 200 pixels
  // is still allowed; 201 below is the first to send it back.
  view.cursor = KPoint2(1000, 700);  // 200 pixels: stays
  view.MouseMove(KShift::Left, 200, 160);
  EXPECT_TRUE(view.warps.empty());
  view.cursor = KPoint2(1000, 701);
  view.MouseMove(KShift::Left, 200, 170);
  ASSERT_EQ(view.warps.size(), 1u);
  EXPECT_EQ(view.warps[0], KPoint2(1000, 500));
  // The drag goes on from the press point.
  const float zoom = view.GetZoom();
  // After the cursor is put back, the system reports a move to the press point. The drag must
  // already count from there, or this event would undo the zoom reached so far.
  view.MouseMove(KShift::Left, 200, 150);
  EXPECT_FLOAT_EQ(view.GetZoom(), zoom);
}

TEST(KGLViewport, SpaceBarPanHoldsTheCursor) {
  FakeViewport view;
  view.SetViewMode(ViewModeTop);
  view.Activate();
  int key = 32;
  // The space bar has to be down before the press, as it turns the left button into a pan.
  view.KeyDown(key, 0);
  view.cursor = KPoint2(600, 400);
  view.MouseDown(KMouseButton::Left, KShift::Left, 10, 10);
  EXPECT_TRUE(view.IsCursorHidden());
  EXPECT_FALSE(view.cursorVisible);
  // This pan is a state of its own, shown by the hidden cursor, and does not count as a drag.
  EXPECT_FALSE(view.IsDragging());
  view.cursor = KPoint2(700, 400);  // 100 pixels right
  // The pointer moved 100 pixels, half of the 200 pixel half width, so the pan is 0.5. The cursor
  // then returns to the press point, which lets a pan go on past the edge of the screen.
  view.MouseMove(KShift::Left, 110, 10);
  EXPECT_NEAR(view.GetPan().x, 0.5f, 1e-5);
  ASSERT_EQ(view.warps.size(), 1u);
  EXPECT_EQ(view.warps[0], KPoint2(600, 400));
  EXPECT_EQ(view.repaints, 2);  // SetActive, then the warp
  // Releasing the space bar does not end the pan; the button does.
  view.KeyUp(key, 0);
  EXPECT_TRUE(view.IsCursorHidden());
  // Only the button's release shows the cursor again, so a pan cannot leave it hidden once the
  // button is up.
  view.MouseUp(KMouseButton::Left, 0, 110, 10);
  EXPECT_FALSE(view.IsCursorHidden());
  EXPECT_TRUE(view.cursorVisible);
}

TEST(KGLViewport, FillsMouseRecordsAndProjectionRecords) {
  FakeViewport view;
  view.width = 640;
  view.height = 480;
  struct Case {
    int x, y;
    float nx, ny;
  };
  // Pixels map to -1 to 1 with y turned upward: (480, 120) in 640 by 480 gives (480 - 320) / 320 =
  // 0.5 and (240 - 120) / 240 = 0.5.
  const Case cases[] = {{320, 240, 0, 0}, {0, 0, -1, 1}, {640, 480, 1, -1}, {480, 120, 0.5f, 0.5f}};
  for (const Case& c : cases) {
    KMouseInfo info;
    info.Position.z = 0.75f;  // left as it was
    view.FillMouseInfo(info, c.x, c.y);
    EXPECT_EQ(info.x, c.x);
    EXPECT_FLOAT_EQ(info.Position.x, c.nx);
    EXPECT_FLOAT_EQ(info.Position.y, c.ny);
    EXPECT_FLOAT_EQ(info.Position.z, 0.75f);
  }
  // Half of 1 in whole pixels is 0, which cannot be divided by, so x is expected to be 0.
  view.width = 1;  // no half width
  KMouseInfo thin;
  view.FillMouseInfo(thin, 0, 0);
  EXPECT_FLOAT_EQ(thin.Position.x, 0.0f);

  struct Kind {
    int mode;
    // The projection kind expected for the mode.
    int kind;
  };
  const Kind kinds[] = {{ViewModeFront, 7}, {ViewModeBack, 8},       {ViewModeLeft, 3},
                        {ViewModeRight, 4}, {ViewModeTop, 5},        {ViewModeBottom, 6},
                        {ViewModeUser, 2},  {ViewModePerspective, 0}};
  for (const Kind& k : kinds) {
    FakeViewport v;
    v.SetViewState(k.mode, KRotate(), KVector(), 2.0f);
    KProjectionInfo info;
    v.GetProjectionInfo(info);
    EXPECT_EQ(info.ProjectionKind, k.kind);
    EXPECT_EQ(info.Width, 400);
    EXPECT_FLOAT_EQ(info.Zoom, 2.0f);
    if (k.mode == ViewModePerspective) {
      // 15 degrees is half of a 30 degree field of view. The other views have no perspective:
      // their tangent is 0 and their scale equals the zoom.
      EXPECT_NEAR(info.HalfFovTangent, std::tan(15.0 * 3.14159265358979 / 180.0), 1e-6);
    } else {
      EXPECT_FLOAT_EQ(info.HalfFovTangent, 0.0f);
      EXPECT_FLOAT_EQ(info.Scale, 2.0f);
    }
    // The eye sits 10 units in front of the scene, scaled by the zoom.
    EXPECT_NEAR(info.Eye.z, 5.0f, 1e-5);
  }
}

TEST(KGLViewport, RenderingRegionAndCircleGeometry) {
  int left, top, right, bottom;
  ASSERT_TRUE(KGLViewport::GetRenderingRegion(1000, 400, 640, 300, left, top, right, bottom));
  // A 640 by 300 picture fitted to a height of 400 would be 853.3 wide. Its half is cut to 426
  // pixels on each side of the centre at 500, which keeps the region symmetric and gives 852.
  EXPECT_EQ(right - left, 852);
  EXPECT_EQ(left, 500 - 426);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(bottom, 400);
  // A picture without height has no aspect ratio, so the call reports failure.
  EXPECT_FALSE(KGLViewport::GetRenderingRegion(1000, 400, 640, 0, left, top, right, bottom));
  // Both results fit three eighths of the shorter side, rounded to nearest with ties to even:
  // 112.5 becomes 112 and 3.75 becomes 4. Cutting off the fraction would give 3 for the second.
  EXPECT_EQ(KGLViewport::GetCircleRadiusFor(400, 300), 112);
  EXPECT_EQ(KGLViewport::GetCircleRadiusFor(10, 1000), 4);
}
