/*
 * Drives a KShapeModeler in a shown window and checks its zoom, scrolling, point editing, undo
 * steps, painting and reference picture. Editor makes the widget and counts its change calls,
 * while WheelBy, Send and Gesture deliver events straight to it. Positions pass between view
 * pixels and profile units through ToView and ToProfile, at Step thousandths a pixel, so most
 * expected numbers depend on the zoom level a test has set. A shape is attached with SetShape, and
 * the editing tests compare StateOf snapshots taken around a gesture, its undo and its redo. The
 * painting tests read single pixels of the picture that PaintPicture returns.
 */
#include "ui/controls/kshapemodeler.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "history/khistory.h"
#include "mesh/kgeometryresource.h"
#include "objects/kimage.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "primitives/kgeometryresourceextrudecreator.h"
#include "primitives/kshape2.h"
#include "primitives/kshape2layer.h"
#include "scene/kscene.h"
#include "support/glharness.h"
#include "support/scriptedprompter.h"
#include "ui/controls/controlwindow.h"
#include "ui/controls/kscrollbar.h"

namespace {

// Red is in the lowest byte, the reverse of Qt's own QRgb: (255, 149, 20) gives 0x1495FF. Pixel
// comparisons in these tests rely on this order.
constexpr std::uint32_t RgbColor(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) |
         (static_cast<std::uint32_t>(b) << 16);
}

// One wheel event of the delta (120 a notch, forward positive).
void WheelBy(QWidget* control, int delta) {
  const QPointF at(10, 10);
  QWheelEvent event(at, control->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(control, &event);
}

// Sends one event carrying the whole turn, so WheelOver(m, 7) is a single delta of 840 and not
// seven events.
void WheelOver(QWidget* control, int notches) { WheelBy(control, notches * 120); }

// The button is the one that caused the event, and held is the state after it: a press includes
// its button in held, a release no longer does, and a move has NoButton with the held ones.
void Send(QWidget* control, QEvent::Type type, QPoint p, Qt::MouseButton button,
          Qt::MouseButtons held, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QMouseEvent event(type, QPointF(p), control->mapToGlobal(QPointF(p)), button, held, modifiers);
  QApplication::sendEvent(control, &event);
}

// A press at the first point, moves through the rest with the button held,
// and the release at the last.
void Gesture(QWidget* control, std::vector<QPoint> path, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // The path needs at least one point; with just one, the gesture is a press and release in place.
  Send(control, QEvent::MouseButtonPress, path.front(), button, button, modifiers);
  for (size_t i = 1; i < path.size(); ++i) {
    Send(control, QEvent::MouseMove, path[i], Qt::NoButton, button, modifiers);
  }
  Send(control, QEvent::MouseButtonRelease, path.back(), button, Qt::NoButton, modifiers);
  // Lets work queued by the gesture run before the caller looks at the result.
  QApplication::processEvents();
}

// The editor in a shown window, 400 x 300 with its bars.
struct Editor {
  std::unique_ptr<QWidget> window = ShowControlWindow(420, 320);
  KShapeModeler* modeler = new KShapeModeler(window.get());
  int changes = 0;

  Editor() {
    // Two bars of 16 pixels leave a view of 400 x 300, which puts the profile's origin at view
    // point (200, 150).
    modeler->SetBounds(0, 0, 416, 316);
    modeler->OnShape2Change = [this](KControl*) { ++changes; };
    QApplication::processEvents();
  }
  QPoint View(int x, int y) const {
    const KPoint2 p = modeler->ToView({x, y});
    return {p.x, p.y};
  }
  QImage Picture() const { return modeler->PaintPicture(1); }
};

// The profile of a radial extrusion in a scene of its own.
struct ExtrudeWorld {
  // The declaration order matters: the scene uses the history and the resource uses both, so they
  // are destroyed in the reverse order.
  KHistory history;
  KScene scene{&history};
  std::unique_ptr<KGeometryResource> resource = std::make_unique<KGeometryResource>(
      &scene, &history, 0x200001, 0, CreatorTypeRadialExtrude, "Test", "");
  KShape2* Profile() const {
    // The profile belongs to the creator, so the pointer lasts no longer than the resource. The
    // cast result is used unchecked and relies on the radial extrude type given above.
    return dynamic_cast<KGeometryResourceExtrudeCreator*>(resource->Creator.get())->GetProfile();
  }
};

// What the profile holds: the points' positions and selection, and its
// flags (a point's start is the scratch of a running drag).
struct ProfileState {
  std::vector<std::vector<std::pair<KPoint2, bool>>> layers;
  KShape2Flags flags;
  bool operator==(const ProfileState&) const = default;
};

// Copies the values out of the shape, so a snapshot keeps its content while undo and redo change
// the shape.
ProfileState StateOf(const KShape2& shape) {
  ProfileState state;
  for (const auto& layer : shape.Layers) {
    state.layers.emplace_back();
    for (const KShape2Point& p : layer->Points)
      state.layers.back().emplace_back(p.Position, p.Selected);
  }
  state.flags = shape.Flags;
  return state;
}

TEST(KShapeModeler, ZoomLevelsAndSteps) {
  OMBRISK_NEED_DISPLAY();
  {
    Editor editor;
    KShapeModeler* m = editor.modeler;
    EXPECT_EQ(m->ZoomLevel(), 14);
    EXPECT_EQ(m->Step(), 4);
    // One unit is 1000 thousandths, so at 4 a pixel the grid lines are 250 pixels apart.
    EXPECT_EQ(m->GridSpacing(), 250);
    EXPECT_EQ(m->Mode(), KShapeModelerMode::AddPoints);
    EXPECT_EQ(m->ViewWidth(), 400);
    EXPECT_EQ(m->ViewHeight(), 300);
    // The origin in the middle of the view.
    EXPECT_EQ(editor.View(0, 0), QPoint(200, 150));
    EXPECT_EQ(m->ToProfile(200, 150), KPoint2(0, 0));
    EXPECT_EQ(m->ToProfile(201, 149), KPoint2(4, -4));
  }
  struct Case {
    std::vector<int> notches;  // forward is positive
    int level;
    int step;
  };
  // Forward notches lower the level from 14, down to 0 at the least. The step does not follow each
  // level: 8 and 17 still have the 4 of level 14, while 7 and 21 have a new one. A single turn of
  // -56 ends at 63 just as -49 does, but a separate notch afterwards still reaches 64.
  const std::vector<Case> cases = {
      {{7}, 7, 2},      {{6}, 8, 4},       {{1, 1, 1, 1, 1, 1, 1}, 7, 2},
      {{14}, 0, 1},     {{30}, 0, 1},      {{-7}, 21, 5},
      {{-56}, 63, 100}, {{-49}, 63, 100},  {{-49, -1}, 64, 100},
      {{-35}, 49, 40},  {{-3, -4}, 21, 5}, {{-3}, 17, 4},
  };
  for (const Case& c : cases) {
    Editor editor;
    // Each entry is an event of its own, so {7} and seven times 1 show that one large turn and
    // many single ones agree.
    for (int n : c.notches) WheelOver(editor.modeler, n);
    EXPECT_EQ(editor.modeler->ZoomLevel(), c.level) << c.notches.front();
    EXPECT_EQ(editor.modeler->Step(), c.step) << c.notches.front();
    EXPECT_EQ(editor.modeler->GridSpacing(), 1000 / c.step);
  }
}

TEST(KShapeModeler, TheSmallTurnsOfATouchpadAddUpToNotches) {
  OMBRISK_NEED_DISPLAY();
  struct Case {
    const char* name;
    int delta;  // of every event
    int events;
    int level;
    int step;
  };
  // Turns add up until they make 120: three events of 30 leave 90 and no zoom, the fourth
  // completes a notch. 28 events of 30 and 56 of -15 both come to 840 in size, seven whole
  // notches.
  const Case cases[] = {
      {"three quarters of a notch", 30, 3, 14, 4},
      {"a notch in quarters", 30, 4, 13, 4},
      // Seven notches in quarters are a step of the table, as seven
      // notches are.
      {"seven notches in quarters", 30, 28, 7, 2},
      {"seven notches in eighths, out", -15, 56, 21, 5},
      {"less than a notch in tiny turns", 1, 119, 14, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Editor editor;
    for (int i = 0; i < c.events; ++i) WheelBy(editor.modeler, c.delta);
    EXPECT_EQ(editor.modeler->ZoomLevel(), c.level);
    EXPECT_EQ(editor.modeler->Step(), c.step);
  }
  // What is turned back is taken off what was turned: 90 forward and 90
  // back leave the level, and the next 120 back is one notch out.
  Editor editor;
  KShapeModeler* m = editor.modeler;
  WheelBy(m, 90);
  WheelBy(m, -90);
  EXPECT_EQ(m->ZoomLevel(), 14);
  for (int i = 0; i < 4; ++i) WheelBy(m, -30);
  EXPECT_EQ(m->ZoomLevel(), 15);
  // Parts of notches and whole ones mix: 60, then a notch and a half.
  WheelBy(m, 60);
  // The 60 already held and these 180 make 240, two notches from 15 to 13. If the remainder were
  // dropped between events, the level would end at 14.
  WheelBy(m, 180);
  EXPECT_EQ(m->ZoomLevel(), 13);
}

TEST(KShapeModeler, TheViewCentreStaysThroughZoomAndResize) {
  OMBRISK_NEED_DISPLAY();
  Editor editor;
  KShapeModeler* m = editor.modeler;
  // Away from the origin first.
  m->HorizontalBar()->SetPos(m->HorizontalBar()->Pos() + 300);
  m->VerticalBar()->SetPos(m->VerticalBar()->Pos() - 120);
  // Taken after the bars have moved, so the kept centre is away from the origin; a zoom that
  // simply returned to the origin would not pass.
  const KPoint2 centre = m->ToProfile(m->ViewWidth() / 2, m->ViewHeight() / 2);
  auto expectCentre = [&](const char* what) {
    const KPoint2 now = m->ToProfile(m->ViewWidth() / 2, m->ViewHeight() / 2);
    // The centre can be off by up to one pixel's worth, and Step is the size of a pixel at the
    // zoom now in force.
    EXPECT_LE(std::abs(now.x - centre.x), m->Step()) << what;
    EXPECT_LE(std::abs(now.y - centre.y), m->Step()) << what;
  };
  WheelOver(m, 7);
  EXPECT_EQ(m->Step(), 2);
  expectCentre("zoomed in");
  WheelOver(m, -21);
  EXPECT_EQ(m->Step(), 10);
  expectCentre("zoomed out");
  m->SetBounds(0, 0, 300, 250);
  QApplication::processEvents();
  EXPECT_EQ(m->ViewWidth(), 284);
  expectCentre("smaller");
}

class ShapeModelerEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    OMBRISK_NEED_DISPLAY();
    shape.AddLayer();
    // Adding the layer must not remain as an undo step, since the pan test expects an empty
    // history after a gesture that edits nothing.
    history.Clear();
    editor = std::make_unique<Editor>();
    editor->modeler->SetShape(&shape);
  }
  void TearDown() override {
    // TearDown runs even when SetUp ended early, and the editor is then still null. Otherwise the
    // shape is detached while both are alive.
    if (editor) editor->modeler->SetShape(nullptr);
  }
  KShapeModeler* Modeler() const { return editor->modeler; }

  // The shape uses the history, so the history comes first; the editor comes last and is therefore
  // destroyed first.
  KHistory history;
  KShape2 shape{&history, nullptr};
  std::unique_ptr<Editor> editor;
};

// Every gesture of the editor is one undo step of the profile: one undo
// gives back the whole profile from before it, one redo the one after it.
TEST_F(ShapeModelerEdit, EveryGestureIsOneUndoStep) {
  struct Step {
    const char* name;
    std::function<void()> gesture;
    std::function<void()> check;
  };
  // Returns a copy of the list, so each call sees the points as they are at that moment.
  auto points = [&] { return shape.Layers[0]->Points; };
  // The steps are a chain: each starts from the points, selection and mode left by the one before,
  // so adding, removing or reordering one shifts the numbers of those after it.
  const std::vector<Step> steps = {
      {"add A", [&] { QTest::mouseClick(Modeler(), Qt::LeftButton, {}, editor->View(-400, -400)); },
       [&] { EXPECT_EQ(points().back().Position, KPoint2(-400, -400)); }},
      {"add B off the step",
       [&] { QTest::mouseClick(Modeler(), Qt::LeftButton, {}, QPoint(250, 118)); },
       [&] {
         // 50 and -32 pixels from the centre at 4 thousandths a pixel.
         EXPECT_EQ(points().back().Position, KPoint2(200, -128));
       }},
      {"add C", [&] { QTest::mouseClick(Modeler(), Qt::LeftButton, {}, editor->View(400, 400)); },
       [&] { EXPECT_EQ(points().size(), 3u); }},
      {"select B by click",
       [&] {
         Modeler()->SetSelectPointsMode();
         QTest::mouseClick(Modeler(), Qt::LeftButton, {}, editor->View(200, -128));
       },
       [&] { EXPECT_EQ(shape.GetSelectedPointCount(), 1); }},
      {"band selects A and B",
       [&] {
         // The band runs from (-500, -500) to view point (260, 130), which is (240, -80) in the
         // profile. A and B at (200, -128) lie inside it, C at (400, 400) outside.
         Gesture(Modeler(), {editor->View(-500, -500), QPoint(230, 140), QPoint(260, 130)},
                 Qt::RightButton);
       },
       [&] {
         EXPECT_TRUE(points()[0].Selected);
         EXPECT_TRUE(points()[1].Selected);
         EXPECT_FALSE(points()[2].Selected);
         EXPECT_FALSE(Modeler()->BandActive());
       }},
      {"band with Shift adds C",
       [&] {
         Gesture(Modeler(), {editor->View(360, 360), editor->View(440, 440)}, Qt::RightButton,
                 Qt::ShiftModifier);
       },
       [&] { EXPECT_EQ(shape.GetSelectedPointCount(), 3); }},
      {"band with Alt removes B",
       [&] {
         // The area from (0, -200) to (300, 100) holds B alone, so the count drops from 3 to 2.
         Gesture(Modeler(), {editor->View(0, -200), editor->View(300, 100)}, Qt::LeftButton,
                 Qt::AltModifier);
       },
       [&] {
         EXPECT_EQ(shape.GetSelectedPointCount(), 2);
         EXPECT_FALSE(points()[1].Selected);
       }},
      {"move the selection",
       [&] {
         // Pressing on a selected point drags the whole selection by (80, 32): A goes to (-320,
         // -368) and C from (400, 400) to (480, 432), while the unselected B stays. The
         // coordinates are multiples of 4 and so fall on whole pixels.
         Gesture(Modeler(),
                 {editor->View(-400, -400), editor->View(-360, -400), editor->View(-320, -368)});
       },
       [&] {
         EXPECT_EQ(points()[0].Position, KPoint2(-320, -368));
         EXPECT_EQ(points()[2].Position, KPoint2(480, 432));
         EXPECT_EQ(points()[1].Position, KPoint2(200, -128));
         EXPECT_EQ(Modeler()->Dragging(), false);
       }},
      {"Shift-drag keeps to a direction",
       [&] {
         // The drag is 80 across and 16 down; the smaller part is dropped and the y of -368 stays.
         Gesture(Modeler(), {editor->View(-320, -368), editor->View(-240, -352)}, Qt::LeftButton,
                 Qt::ShiftModifier);
       },
       [&] { EXPECT_EQ(points()[0].Position, KPoint2(-240, -368)); }},
      {"rotate about the box centre",
       [&] {
         Modeler()->SetRotatePointsMode();
         // The box spans the two selected points; a press beyond it turns.
         Gesture(Modeler(), {editor->View(700, 0), editor->View(680, 200), editor->View(600, 400)});
       },
       [&] { EXPECT_NE(points()[0].Position, KPoint2(-240, -368)); }},
      {"scale by a corner",
       [&] {
         Modeler()->SetScalePointsMode();
         // Read when the step runs, because the rotation before it has moved the box.
         const KPoint2 corner = shape.GetBoxHandle(2);
         const QPoint from = editor->View(corner.x, corner.y);
         Gesture(Modeler(), {from, from + QPoint(20, 20), from + QPoint(40, 30)});
       },
       [&] { EXPECT_TRUE(shape.BoxValid); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const ProfileState before = StateOf(shape);
    const int changesBefore = editor->changes;
    step.gesture();
    step.check();
    const ProfileState after = StateOf(shape);
    // Without a real change the undo comparison below would hold even if the gesture had done
    // nothing.
    EXPECT_FALSE(after == before);
    EXPECT_GT(editor->changes, changesBefore);
    // A gesture recorded as two steps would be half undone here and differ from the state before.
    // The redo then restores the result, which the next step needs.
    ASSERT_TRUE(history.Undo());
    EXPECT_TRUE(StateOf(shape) == before);
    ASSERT_TRUE(history.Redo());
    EXPECT_TRUE(StateOf(shape) == after);
  }
}

TEST_F(ShapeModelerEdit, ThePanKeyPansInsteadOfAdding) {
  const int h = Modeler()->HorizontalBar()->Pos();
  const int v = Modeler()->VerticalBar()->Pos();
  // The key press has to reach the editor before the mouse press, as it decides whether that press
  // pans or adds a point.
  Modeler()->setFocus();
  QTest::keyPress(Modeler(), Qt::Key_Space);
  const QPoint anchor = Modeler()->mapToGlobal(QPoint(200, 150));
  // The pointer moves on the display's own time.
  auto waitFor = [](QPoint p) {
    return QTest::qWaitFor([p] { return QCursor::pos() == p; }, kEventMs);
  };
  QCursor::setPos(anchor);
  // Panning is checked with the real pointer, so the test cannot run where the display refuses to
  // move it.
  if (!waitFor(anchor)) GTEST_SKIP() << "the display does not move its pointer";
  Send(Modeler(), QEvent::MouseButtonPress, QPoint(200, 150), Qt::LeftButton, Qt::LeftButton);
  ASSERT_TRUE(Modeler()->Panning());
  QCursor::setPos(anchor + QPoint(-30, 20));
  ASSERT_TRUE(waitFor(anchor + QPoint(-30, 20)));
  // The event's position matches the pointer already moved by (-30, 20). The bars go the opposite
  // way, +30 and -20, since dragging the canvas left shows more of its right side.
  Send(Modeler(), QEvent::MouseMove, QPoint(170, 170), Qt::NoButton, Qt::LeftButton);
  // The canvas follows the hand; the pointer goes back to where it was.
  EXPECT_EQ(Modeler()->HorizontalBar()->Pos(), h + 30);
  EXPECT_EQ(Modeler()->VerticalBar()->Pos(), v - 20);
  EXPECT_TRUE(waitFor(anchor));
  Send(Modeler(), QEvent::MouseButtonRelease, QPoint(170, 170), Qt::LeftButton, Qt::NoButton);
  QTest::keyRelease(Modeler(), Qt::Key_Space);
  EXPECT_FALSE(Modeler()->Panning());
  EXPECT_EQ(shape.GetPointCount(), 0);
  EXPECT_FALSE(history.CanUndo());
  // Without the key a click adds again.
  QTest::mouseClick(Modeler(), Qt::LeftButton, {}, QPoint(200, 150));
  EXPECT_EQ(shape.GetPointCount(), 1);
}

TEST(KShapeModeler, GridHandlePointsAndBandWhereTheyBelong) {
  OMBRISK_NEED_DISPLAY();
  ExtrudeWorld world;
  KShape2* shape = world.Profile();
  Editor editor;
  KShapeModeler* m = editor.modeler;
  m->SetShape(shape);
  // Zoomed out so that several grid units fit in the view; at 40 a pixel the three points lie at
  // (0, 0), (50, 0) and (-75, -50) pixels from the origin.
  WheelOver(m, -35);  // level 49: 40 thousandths a pixel, 25 pixels a unit
  ASSERT_EQ(m->Step(), 40);
  for (const KPoint2& p : {KPoint2(0, 0), KPoint2(2000, 0), KPoint2(-3000, -2000)}) {
    shape->AddPoint(p);
  }
  QImage image = editor.Picture();
  const QPoint o = editor.View(0, 0);
  struct Probe {
    const char* what;
    QPoint at;
    std::uint32_t color;
  };
  // Offsets are in pixels from the origin at 25 a unit, so 125 is a fifth line and 12 lies between
  // two lines. The handle's 0.4 units are 10 pixels, and the contour is probed at 25, halfway
  // between the first two points and on top of a grid line.
  const std::vector<Probe> probes = {
      {"vertical line through the origin", {o.x(), 5}, RgbColor(0, 0, 0)},
      {"horizontal line through the origin", {5, o.y()}, RgbColor(0, 0, 0)},
      {"unit line", {o.x() + 25, 5}, RgbColor(170, 170, 170)},
      {"unit line above", {5, o.y() - 25}, RgbColor(170, 170, 170)},
      {"five units", {o.x() + 125, 5}, RgbColor(204, 204, 204)},
      {"five units left", {o.x() - 125, 5}, RgbColor(204, 204, 204)},
      {"between lines", {o.x() + 12, 5}, RgbColor(141, 141, 141)},
      // The lowest point is the origin: the handle hangs 0.4 units below it.
      {"height line", {o.x(), o.y() + 5}, RgbColor(255, 149, 20)},
      {"height handle", {o.x() + 1, o.y() + 10}, RgbColor(255, 149, 20)},
      {"past the handle", {o.x() + 3, o.y() + 10}, RgbColor(141, 141, 141)},
      {"first point", {o.x() - 2, o.y() - 2}, RgbColor(252, 206, 7)},
      {"active end", {o.x() - 75 + 1, o.y() - 50 + 1}, RgbColor(128, 0, 128)},
      {"contour", {o.x() + 25, o.y()}, RgbColor(255, 255, 255)},
      {"frame", {0, 100}, RgbColor(102, 102, 102)},
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(PixelAt(image, p.at.x(), p.at.y()), p.color) << p.what;
  }

  // A band darkens what it covers; selected points turn red; a closed
  // contour has no active end.
  m->SetSelectPointsMode();
  // The band from (-90, -60) to (-60, -30) encloses the third point. It is left open for one
  // picture, since it disappears on release.
  Send(m, QEvent::MouseButtonPress, o + QPoint(-90, -60), Qt::RightButton, Qt::RightButton);
  Send(m, QEvent::MouseMove, o + QPoint(-60, -30), Qt::NoButton, Qt::RightButton);
  image = editor.Picture();
  // The band masks each channel of the background with 176, and 141 & 176 is 128.
  EXPECT_EQ(PixelAt(image, o.x() - 70, o.y() - 40), RgbColor(141 & 176, 141 & 176, 141 & 176));
  Send(m, QEvent::MouseButtonRelease, o + QPoint(-60, -30), Qt::RightButton, Qt::NoButton);
  // Set straight on the shape without a gesture; the next picture has to pick it up when it
  // paints.
  shape->Flags.Closed = true;
  image = editor.Picture();
  EXPECT_EQ(PixelAt(image, o.x() - 75, o.y() - 50), RgbColor(255, 0, 0));
  EXPECT_EQ(PixelAt(image, o.x() - 70, o.y() - 40), RgbColor(141, 141, 141));
  EXPECT_EQ(TopRowOf(image, RgbColor(128, 0, 128)), -1);

  const QString folder = QString(OMBRISK_SOURCE_DIR) + "/build/artifacts";
  ASSERT_TRUE(QDir().mkpath(folder));
  EXPECT_TRUE(image.save(folder + "/ui_shapemodeler.png", "PNG"));
  m->SetShape(nullptr);
}

// A profile that goes while it is shown (its object deleted, its scene
// replaced) leaves the editor with none, and painting or attaching another
// then touches nothing of it.
TEST(KShapeModeler, LetsGoOfAProfileThatGoes) {
  OMBRISK_NEED_DISPLAY();
  Editor editor;
  KHistory history;
  auto shape = std::make_unique<KShape2>(&history, nullptr);
  shape->AddLayer();
  shape->AddPoint({0, 0});
  editor.modeler->SetShape(shape.get());
  // Destroyed while still attached; the editor must drop its pointer by itself, since nobody calls
  // SetShape(nullptr).
  shape.reset();
  EXPECT_EQ(editor.modeler->Shape(), nullptr);
  (void)editor.Picture();
  KShape2 next(&history, nullptr);
  editor.modeler->SetShape(&next);
  // The link runs both ways: the shape knows its editor, and detaching has to clear that side too.
  EXPECT_EQ(next.Modeler, editor.modeler);
  editor.modeler->SetShape(nullptr);
  EXPECT_EQ(next.Modeler, nullptr);
}

TEST(KShapeModeler, TheSelectionBoxInRotateAndScaleMode) {
  OMBRISK_NEED_DISPLAY();
  KHistory history;
  KShape2 shape(&history, nullptr);
  shape.AddLayer();
  Editor editor;
  KShapeModeler* m = editor.modeler;
  m->SetShape(&shape);
  shape.AddPoint({-400, -200});
  shape.AddPoint({400, 200});
  // The area is far larger than the two points, so both are selected and the box spans from (-400,
  // -200) to (400, 200).
  shape.SelectPoints(-30000, -30000, 30000, 30000, Shape2SelectReplace);
  ASSERT_TRUE(shape.BoxValid);
  const QPoint c0 = editor.View(-400, -200);
  const QPoint side = editor.View(0, -200);  // midpoint of c3-c0
  struct Case {
    KShapeModelerMode mode;
    bool corners;
    bool sides;
  };
  for (const Case& c : std::vector<Case>{{KShapeModelerMode::AddPoints, false, false},
                                         {KShapeModelerMode::RotatePoints, true, false},
                                         {KShapeModelerMode::ScalePoints, true, true}}) {
    switch (c.mode) {
      case KShapeModelerMode::AddPoints:
        m->SetAddPointsMode();
        break;
      case KShapeModelerMode::RotatePoints:
        m->SetRotatePointsMode();
        break;
      default:
        m->SetScalePointsMode();
        break;
    }
    const QImage image = editor.Picture();
    // The handle square lies beside the corner, away from the point's own.
    EXPECT_EQ(PixelAt(image, c0.x() + 1, c0.y() + 1) == 0, c.corners) << int(c.mode);
    EXPECT_EQ(PixelAt(image, side.x() - 2, side.y() - 2) == 0, c.sides) << int(c.mode);
    // The dashed side starts at the corner.
    EXPECT_EQ(PixelAt(image, c0.x() + 5, c0.y()) == RgbColor(64, 64, 64), c.corners) << int(c.mode);
  }
  m->SetShape(nullptr);
}

// A picture of 100 x 50 pixels in one colour, as a file of each kind.
std::vector<unsigned char> BmpBytes(int w, int h, int r, int g, int b) {
  // Rows are padded to a multiple of 4 bytes: 2 pixels take 6 bytes and are stored in 8, 100
  // pixels take 300 and need none.
  const int row = (w * 3 + 3) / 4 * 4;
  // 54 is the 14-byte file header plus the 40-byte info header; fields not written below stay
  // zero, which for the compression field means plain pixels.
  std::vector<unsigned char> out(54 + static_cast<size_t>(row) * h, 0);
  auto put32 = [&](size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, static_cast<std::uint32_t>(out.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(w));
  put32(22, static_cast<std::uint32_t>(h));
  out[26] = 1;
  out[28] = 24;
  put32(34, static_cast<std::uint32_t>(row * h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Pixels are stored blue first. Rows run bottom up for a positive height, which makes no
      // difference in a picture of one colour.
      unsigned char* p = &out[54 + static_cast<size_t>(y) * row + x * 3];
      p[0] = static_cast<unsigned char>(b);
      p[1] = static_cast<unsigned char>(g);
      p[2] = static_cast<unsigned char>(r);
    }
  }
  return out;
}

// A picture file of the program's, in a folder of its own in the temporary
// folder, which goes at the program's end.
std::string WriteFile(const std::string& name, const std::vector<unsigned char>& bytes) {
  // One folder serves all calls, so a file name used twice overwrites the earlier file.
  static const QTemporaryDir folder;
  const std::string path = folder.filePath(QString::fromStdString(name)).toStdString();
  // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
  // before the path is returned.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path;
}

TEST(KShapeModeler, ReferencePictureOfEachKindAndItsZoom) {
  OMBRISK_NEED_DISPLAY();
  KImage flat(100, 50, 3);
  for (size_t i = 0; i < flat.Size(); i += 3) {
    flat.Pixels()[i] = 20;
    flat.Pixels()[i + 1] = 200;
    flat.Pixels()[i + 2] = 60;
  }
  const std::vector<std::pair<const char*, std::string>> files = {
      {"PNG", WriteFile("flat.png", flat.EncodePng())},
      {"JPEG", WriteFile("flat.jpg", flat.EncodeJpeg(95))},
      {"BMP", WriteFile("flat.bmp", BmpBytes(100, 50, 20, 200, 60))},
  };
  auto isPicture = [](std::uint32_t c) {
    const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    // Some tolerance is needed because JPEG does not keep colours exactly.
    return std::abs(r - 20) < 8 && std::abs(g - 200) < 8 && std::abs(b - 60) < 8;
  };
  for (const auto& [kind, path] : files) {
    SCOPED_TRACE(kind);
    Editor editor;
    KShapeModeler* m = editor.modeler;
    WheelOver(m, -14);  // level 28: 10 thousandths a pixel
    ASSERT_EQ(m->Step(), 10);
    ASSERT_TRUE(m->LoadReferenceBitmap(path));
    EXPECT_EQ(m->ReferenceBitmap().size(), QSize(100, 50));
    const QPoint o = editor.View(0, 0);
    // Loading does not show it.
    EXPECT_FALSE(isPicture(PixelAt(editor.Picture(), o.x() + 3, o.y() + 3)));
    m->SetShowReferenceBitmap(true);
    // At 10 the picture takes one view pixel for each of its own, so it reaches 50 pixels sideways
    // and 25 up and down from the origin: 49 is inside, 51 outside. At 20 these become 100 and 50.
    // Probes at an offset of 3 avoid the grid lines through the origin.
    m->SetZoom(10);
    QImage image = editor.Picture();
    // 100 x 50 view pixels centred on the origin (grid lines drawn over it).
    EXPECT_TRUE(isPicture(PixelAt(image, o.x() - 49, o.y() - 24)));
    EXPECT_TRUE(isPicture(PixelAt(image, o.x() + 48, o.y() + 23)));
    EXPECT_FALSE(isPicture(PixelAt(image, o.x() - 51, o.y() + 3)));
    EXPECT_FALSE(isPicture(PixelAt(image, o.x() + 51, o.y() + 3)));
    EXPECT_FALSE(isPicture(PixelAt(image, o.x() + 3, o.y() + 26)));
    m->SetZoom(20);
    image = editor.Picture();
    EXPECT_TRUE(isPicture(PixelAt(image, o.x() + 98, o.y() + 48)));
    EXPECT_FALSE(isPicture(PixelAt(image, o.x() + 102, o.y() + 3)));
  }
}

TEST(KShapeModeler, AHostilePictureIsRefusedAndThePreviousOneStays) {
  OMBRISK_NEED_DISPLAY();
  Editor editor;
  KShapeModeler* m = editor.modeler;
  KImage small(4, 2, 3);
  std::fill(small.Pixels(), small.Pixels() + small.Size(), 90);
  ASSERT_TRUE(m->LoadReferenceBitmap(WriteFile("small.png", small.EncodePng())));
  // A BMP whose header declares a picture of 60000 x 60000 pixels over a few
  // bytes, a PNG cut in its middle, bytes of no picture at all, no file.
  std::vector<unsigned char> huge = BmpBytes(2, 2, 1, 2, 3);
  // Low byte first, 0x60 and 0xEA make 0xEA60, which is 60000, for width and height; the file
  // itself stays at 70 bytes.
  huge[18] = 0x60, huge[19] = 0xEA, huge[22] = 0x60, huge[23] = 0xEA;
  std::vector<unsigned char> cut = small.EncodePng();
  cut.resize(cut.size() / 2);
  const std::vector<std::string> paths = {WriteFile("huge.bmp", huge), WriteFile("cut.png", cut),
                                          WriteFile("text.jpg", {'n', 'o', ' ', 'p', 'i', 'c'}),
                                          "/nonexistent/none.png"};
  for (const std::string& path : paths) {
    // A new prompter for each path, so the count of one message belongs to this load alone. Its
    // answer is set beforehand because the message comes up during the load.
    KScriptedPrompter prompter;
    prompter.Answer(KPrompter::Ok);
    EXPECT_FALSE(m->LoadReferenceBitmap(path)) << path;
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_NE(prompter.asked[0].message.text.find(path), std::string::npos);
    // 4 x 2 is the size of the picture loaded at the start, so a refused file must not clear or
    // replace it.
    EXPECT_EQ(m->ReferenceBitmap().size(), QSize(4, 2)) << path;
  }
}

}  // namespace
