#include "ui/pages/keventsgroup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTest>
#include <memory>

#include "history/khistory.h"
#include "objects/kcamera.h"
#include "objects/kgeometryinstance.h"
#include "scene/kscene.h"
#include "scene/ksceneobserver.h"
#include "support/glharness.h"
#include "ui/controls/controlwindow.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kcoloredit.h"
#include "ui/controls/keasingpreview.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/kgroupboxcontainer.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kimagecombobox.h"
#include "ui/controls/kimagelistbox.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/kscrollbar.h"
#include "ui/controls/kspinedit.h"

namespace {

// A box in a scene of its own, its page's Events group in a shown window
// and the window's part of the protocol: every modification refreshes the
// group, as the main window's refresh of the page does.
class KEventsGroupTest : public testing::Test, public KSceneObserver {
 protected:
  void SetUp() override {
    OMBRISK_NEED_DISPLAY();
    window = ShowControlWindow(700, 500);
    scene = std::make_unique<KScene>(&history);
    box = scene->CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeBox, "Box", "", nullptr,
                                                                 nullptr);
    ASSERT_NE(box, nullptr);
    scene->AddObserver(this);
    events = std::make_unique<KEventsGroup>(
        window.get(), [this] { return scene->GetSelected<KGeometryInstance>(); },
        [this] { return scene.get(); });
    container = new KGroupBoxContainer(window.get());
    container->SetBounds(0, 0, 700, 250);
    group = events->Create(container);
    ASSERT_NE(group, nullptr);
    container->show();
    EXPECT_FALSE(group->Expanded());
    group->SetExpanded(true);
    KEventsGroup::Refresh(box, group);
    QApplication::processEvents();
    steps = history.GetUndoCount();
  }
  void TearDown() override {
    for (KHintWindow* popup :
         {events ? events->hintLinkEvent : nullptr, events ? events->hintColorEvent : nullptr}) {
      if (popup != nullptr) {
        popup->HideWindow();
      }
    }
  }

  void OnSceneRedraw(KScene*) override {}
  void OnSceneModified(KScene* s) override {
    KEventsGroup::Refresh(s->GetSelected<KGeometryInstance>(), group);
  }
  void OnSelectionChanged(KScene*) override {}
  void OnAnimationChanged(KScene*) override {}

  template <typename T>
  T* Named(const char* name) {
    for (KControl* control : KControl::Components(group)) {
      if (control->objectName() == name) {
        return dynamic_cast<T*>(control);
      }
    }
    ADD_FAILURE() << name;
    return nullptr;
  }
  static void Click(QWidget* target, QPoint at) {
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
  }
  // Opens the box's list and clicks the row of the item, as a user picks.
  static void Pick(KImageComboBox* combo, int id) {
    // The pointer goes onto the box first: a leave the X server sends late,
    // from the pointer's last place, would otherwise end the press.
    QTest::mouseMove(combo, QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitFor([combo] { return combo->Hover(); }, kEventMs));
    Click(combo, QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return combo->Popup()->isVisible(); }, kEventMs));
    ASSERT_TRUE(HasTheKeyboard(combo->Popup()));
    KImageListBox* list = combo->List();
    int index = -1;
    for (int i = 0; i < list->GetCount(); ++i) {
      if (list->GetItemID(i) == id) {
        index = i;
      }
    }
    ASSERT_GE(index, 0) << id;
    list->ScrollBar()->SetPos(index);
    list->repaint();
    const int row = index - list->ScrollBar()->Pos();
    Click(list, QPoint(20, row * list->RowHeight() + list->RowHeight() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !combo->Popup()->isVisible(); }, kEventMs));
    ASSERT_EQ(combo->ItemIndexID(), id);
  }
  // The pop-up takes the activation, as a click into it gives it on a
  // desktop (the test server has no window manager to do it).
  static void Activate(KHintWindow* popup) {
    popup->activateWindow();
    (void)QTest::qWaitForWindowActive(popup, kEventMs);
    QApplication::processEvents();
  }
  // The focus into the edit, its window active, as a click into it puts it.
  // A pop-up counts as active while its owner is, so the wait is for the
  // server's focus to reach the pop-up's own window, which comes late on
  // a loaded machine.
  static void Focus(QWidget* edit) {
    QWindow* target = edit->window()->windowHandle();
    for (int attempt = 0; attempt < 20 && QApplication::focusWidget() != edit; ++attempt) {
      if (QWidget* owner = edit->window()->parentWidget()) {
        owner->window()->activateWindow();
        (void)QTest::qWaitFor(
            [&] { return QGuiApplication::focusWindow() == owner->window()->windowHandle(); }, 500);
      }
      edit->window()->activateWindow();
      (void)QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == target; }, 500);
      edit->setFocus(Qt::MouseFocusReason);
      (void)QTest::qWaitFor([&] { return QApplication::focusWidget() == edit; }, 200);
    }
  }
  // Leaves the focused edit the way the user does: Tab moves the focus on.
  static void Leave() {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
  }
  static void Type(QWidget* edit, const QString& text) {
    Focus(edit);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == edit; }, kEventMs));
    QTest::keyClicks(edit, text);
  }
  std::size_t NewSteps() const { return history.GetUndoCount() - steps; }
  const KGeometryInstanceParameters& P() const { return box->Parameters; }

  std::unique_ptr<QWidget> window;
  KHistory history;
  std::unique_ptr<KScene> scene;
  KGeometryInstance* box = nullptr;
  std::unique_ptr<KEventsGroup> events;
  KGroupBoxContainer* container = nullptr;
  KGroupBox* group = nullptr;
  std::size_t steps = 0;
};

// Each event picked in a box is one undo step, and the refresh that
// follows enables the "Event properties" button for exactly the events
// that have a pop-up.
TEST_F(KEventsGroupTest, PickedEventsEnableTheirPropertiesButtons) {
  auto* click = Named<KImageComboBox>("cmbMouseClickEvent");
  auto* over = Named<KImageComboBox>("cmbMouseOverEvent");
  auto* clickButton = Named<KButton>("edtMouseClickEventEdit");
  auto* overButton = Named<KButton>("edtMouseOverEventEdit");
  ASSERT_TRUE(click && over && clickButton && overButton);
  EXPECT_EQ(click->ItemCaption(), "None");
  EXPECT_EQ(over->ItemCaption(), "None");
  EXPECT_FALSE(clickButton->Enabled());
  EXPECT_FALSE(overButton->Enabled());
  struct Case {
    int id;
    bool enabled;
  };
  std::size_t expectedSteps = 0;
  for (const Case c : {Case{2, true}, Case{0, false}, Case{1, true}}) {
    Pick(click, c.id);
    EXPECT_EQ(P().MouseClickEvent, c.id);
    EXPECT_EQ(clickButton->Enabled(), c.enabled) << "click " << c.id;
    EXPECT_EQ(NewSteps(), ++expectedSteps);
  }
  for (int id = 14; id >= 0; --id) {
    Pick(over, id);
    EXPECT_EQ(P().MouseOverEvent, id);
    const bool enabled = id == 1 || id == 2 || id == 11 || id == 12 || id == 13;
    EXPECT_EQ(overButton->Enabled(), enabled) << "mouse over " << id;
    EXPECT_EQ(NewSteps(), ++expectedSteps);
  }
  // The refresh of another instance shows its own events.
  box->SetMouseOverEvent(12, true);
  EXPECT_EQ(over->ItemIndexID(), 12);
  EXPECT_TRUE(overButton->Enabled());
}

// Leaving "Move" for "Scale" resets the three points in the same step, and
// the scale pop-up then shows 1, 1, 1 and keeps its edits at 0.1 or more;
// "Move" opens with its edits free below 0.
TEST_F(KEventsGroupTest, MoveToScaleResetsThePointsAndBoundsTheScale) {
  auto* over = Named<KImageComboBox>("cmbMouseOverEvent");
  auto* overButton = Named<KButton>("edtMouseOverEventEdit");
  Pick(over, 11);
  Click(overButton, QPoint(5, 5));
  ASSERT_TRUE(QTest::qWaitFor([&] { return events->hintTransformEvent->isVisible(); }, kEventMs));
  Activate(events->hintTransformEvent);
  auto& xyz = events->edtMouseOverXYZ;
  EXPECT_EQ(xyz[0]->MinValue(), -99999.0f);
  Type(xyz[0]->Edit(), "\b\b\b\b\b-2.5\r");
  Leave();
  EXPECT_EQ(P().MouseOverMove.x, -2.5f);
  const std::size_t afterMove = NewSteps();
  events->hintTransformEvent->HideWindow();

  Pick(over, 13);
  EXPECT_EQ(NewSteps(), afterMove + 1);
  EXPECT_EQ(P().MouseOverMove.x, 0.0f);
  EXPECT_EQ(P().MouseOverScale.x, 1.0f);
  Click(overButton, QPoint(5, 5));
  ASSERT_TRUE(QTest::qWaitFor([&] { return events->hintTransformEvent->isVisible(); }, kEventMs));
  Activate(events->hintTransformEvent);
  for (KFloatSpinEdit* edit : xyz) {
    EXPECT_EQ(edit->Value(), 1.0f);
    EXPECT_FLOAT_EQ(edit->MinValue(), 0.1f);
    EXPECT_EQ(edit->MaxValue(), 99999.0f);
  }
  Type(xyz[1]->Edit(), "\b\b\b\b\b0\r");
  Leave();
  EXPECT_FLOAT_EQ(P().MouseOverScale.y, 0.1f);
  EXPECT_EQ(P().MouseOverScale.x, 1.0f);
  EXPECT_EQ(P().MouseOverMove.y, 0.0f);  // only the scale
  events->hintTransformEvent->HideWindow();

  // One undo step takes the switch back, and with it the move.
  history.Undo();
  history.Undo();
  EXPECT_EQ(P().MouseOverEvent, 11);
  EXPECT_EQ(P().MouseOverMove.x, -2.5f);
  // The colour events reset nothing.
  box->SetMouseOverEvent(1, true);
  EXPECT_EQ(P().MouseOverMove.x, -2.5f);
}

// The tween box of a pop-up sets the kind as one step, with its default
// parameters stored; the three edits take the kind's ranges and are
// enabled only where the kind uses them; "None" keeps the stored values
// and shows 0.
TEST_F(KEventsGroupTest, TheTweenSetsRangesEnabledEditsAndStoredValues) {
  Pick(Named<KImageComboBox>("cmbMouseOverEvent"), 1);
  Click(Named<KButton>("edtMouseOverEventEdit"), QPoint(5, 5));
  ASSERT_TRUE(QTest::qWaitFor([&] { return events->hintColorEvent->isVisible(); }, kEventMs));
  KEventsGroup::TweenGroup& tween = events->colorTween;
  struct Case {
    int tween;
    bool enabled[3];
    float min[3];
    float max[3];
    float shown[3];
    float stored[3];
  };
  const Case cases[] = {
      {5, {true, true, true}, {0, -1, -1}, {20, 1, 1}, {5, -1, -1}, {5, -1, -1}},
      {2, {true, false, false}, {-1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, -1, -1}},
      {0, {false, false, false}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, -1, -1}},
      {6, {true, true, true}, {0, -1, -1}, {20, 1, 1}, {5, -1, -1}, {5, -1, -1}},
      {0, {false, false, false}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {5, -1, -1}},
  };
  std::size_t expectedSteps = NewSteps();
  for (const Case& c : cases) {
    Pick(tween.tween, c.tween);
    EXPECT_EQ(P().TweenType, c.tween);
    EXPECT_EQ(NewSteps(), ++expectedSteps);
    const float stored[3] = {P().TweenParameter, P().TweenParameter1, P().TweenParameter2};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(testing::Message() << "tween " << c.tween << " edit " << i);
      EXPECT_EQ(tween.parameters[i]->Enabled(), c.enabled[i]);
      EXPECT_EQ(tween.parameters[i]->MinValue(), c.min[i]);
      EXPECT_EQ(tween.parameters[i]->MaxValue(), c.max[i]);
      EXPECT_EQ(tween.parameters[i]->Value(), c.shown[i]);
      EXPECT_EQ(stored[i], c.stored[i]);
    }
    EXPECT_EQ(tween.curve->Type(), c.tween);
  }
  // The other pop-up edits the same tween: it opens showing it.
  events->hintColorEvent->HideWindow();
  Pick(Named<KImageComboBox>("cmbMouseOverEvent"), 12);
  Click(Named<KButton>("edtMouseOverEventEdit"), QPoint(5, 5));
  EXPECT_EQ(events->transformTween.tween->ItemIndexID(), 0);
  EXPECT_EQ(events->edtTransformTransition->Value(), 10);
  events->hintTransformEvent->HideWindow();
}

// With the tween "None" the pop-up's curve is the rising diagonal from the
// bottom-left corner to the top-right one; a typed parameter redraws it.
TEST_F(KEventsGroupTest, TheNoneCurveIsTheDiagonal) {
  Pick(Named<KImageComboBox>("cmbMouseOverEvent"), 2);
  Click(Named<KButton>("edtMouseOverEventEdit"), QPoint(5, 5));
  ASSERT_TRUE(QTest::qWaitFor([&] { return events->hintColorEvent->isVisible(); }, kEventMs));
  KEasingPreview* curve = events->colorTween.curve;
  QImage picture = curve->PaintPicture(1);
  for (int x = 2; x < 148; x += 7) {
    const int y = (78 * (150 - x)) / 150 + 1;
    const bool red = PixelAt(picture, x, y) == 0x0000FF || PixelAt(picture, x, y - 1) == 0x0000FF ||
                     PixelAt(picture, x, y + 1) == 0x0000FF;
    EXPECT_TRUE(red) << x << "," << y;
    if (std::abs((79 - y) - y) > 2) {
      EXPECT_EQ(PixelAt(picture, x, 79 - y), 0x000000u) << x;  // the falling diagonal is dark
    }
  }
  // Ease out with parameter -1 from its edit: the curve leaves the diagonal.
  KEventsGroup::TweenGroup& tween = events->colorTween;
  Pick(tween.tween, 2);
  Activate(events->hintColorEvent);
  Type(tween.parameters[0]->Edit(), "\b\b\b\b\b-1\r");
  Leave();
  EXPECT_EQ(P().TweenParameter, -1.0f);
  picture = curve->PaintPicture(1);
  // v(0.5) = 0.5 + 0.25 = 0.75: row 20 at the middle column.
  EXPECT_EQ(PixelAt(picture, 75, 40), 0x000000u);
  bool high = false;
  for (int y = 18; y <= 22; ++y) {
    high = high || PixelAt(picture, 75, y) == 0x0000FF;
  }
  EXPECT_TRUE(high);
  // The screenshot of the pop-up, for a person to look at.
  const QString folder = QString(OMBRISK_SOURCE_DIR) + "/build/artifacts";
  QDir().mkpath(folder);
  events->hintColorEvent->grab().save(folder + "/ui_events_color_popup.png");
}

// Typing a URL changes the instance at every key without a step; leaving
// the edit records one; the window box commits at once.
TEST_F(KEventsGroupTest, TypingAUrlRecordsOneStep) {
  Pick(Named<KImageComboBox>("cmbMouseClickEvent"), 1);
  Click(Named<KButton>("edtMouseClickEventEdit"), QPoint(5, 5));
  ASSERT_TRUE(QTest::qWaitFor([&] { return events->hintLinkEvent->isVisible(); }, kEventMs));
  EXPECT_EQ(events->edtLinkURL->text().toStdString(), P().LinkURL);
  EXPECT_EQ(events->cmbLinkTarget->ItemCaption(), "Blank");
  const std::size_t before = NewSteps();
  Focus(events->edtLinkURL);
  ASSERT_EQ(QApplication::focusWidget(), events->edtLinkURL);
  events->edtLinkURL->selectAll();
  QTest::keyClicks(events->edtLinkURL, "https://a.test/");
  EXPECT_EQ(P().LinkURL, "https://a.test/");
  EXPECT_EQ(NewSteps(), before);
  Leave();
  EXPECT_EQ(NewSteps(), before + 1);
  Pick(events->cmbLinkTarget, 3);
  EXPECT_EQ(P().LinkTarget, 3);
  EXPECT_EQ(NewSteps(), before + 2);
  history.Undo();
  history.Undo();
  EXPECT_EQ(P().LinkURL, "http://www.example.com");
  EXPECT_EQ(P().LinkTarget, 1);
  const QString folder = QString(OMBRISK_SOURCE_DIR) + "/build/artifacts";
  QDir().mkpath(folder);
  window->grab().save(folder + "/ui_events_group.png");
}

// The colour pop-up shows the fill colour (white at first) for "Fill color"
// and the lines colour (red) for "Lines color", and each writes only its
// own colour, one step when the edit is left.
TEST_F(KEventsGroupTest, EachColourEventShowsAndWritesItsOwnColour) {
  auto* over = Named<KImageComboBox>("cmbMouseOverEvent");
  auto* button = Named<KButton>("edtMouseOverEventEdit");
  struct Case {
    int event;
    int shown;
    const char* typed;
  };
  for (const Case c : {Case{1, 0xFFFFFF, "00FF00"}, Case{2, 0xFF0000, "0000FF"}}) {
    SCOPED_TRACE(c.event);
    Pick(over, c.event);
    Click(button, QPoint(5, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return events->hintColorEvent->isVisible(); }, kEventMs));
    EXPECT_EQ(events->colMouseOverColor->Value(), c.shown);
    const int fill = P().FillColor.ToRGB();
    const int lines = P().LinesColor.ToRGB();
    const std::size_t before = NewSteps();
    Type(events->colMouseOverColor->Edit(), QString("\b\b\b\b\b\b") + c.typed);
    Leave();
    const int typed = QString(c.typed).toInt(nullptr, 16);
    EXPECT_EQ(P().FillColor.ToRGB(), c.event == 1 ? typed : fill);
    EXPECT_EQ(P().LinesColor.ToRGB(), c.event == 2 ? typed : lines);
    EXPECT_EQ(NewSteps(), before + 1);
    events->hintColorEvent->HideWindow();
  }
}

// The photo target list offers "None" and the scene's photo target cameras
// only, the instance's camera picked; a camera that is gone leaves "None".
TEST_F(KEventsGroupTest, ThePhotoTargetListHoldsThePhotoTargetCameras) {
  Pick(Named<KImageComboBox>("cmbMouseClickEvent"), 2);
  auto* button = Named<KButton>("edtMouseClickEventEdit");
  Click(button, QPoint(5, 5));
  ASSERT_TRUE(QTest::qWaitFor([&] { return events->hintPhotoTargetEvent->isVisible(); }, kEventMs));
  KImageComboBox* cameras = events->cmbPhotoTargetCamera;
  ASSERT_EQ(cameras->List()->GetCount(), 1);
  EXPECT_EQ(cameras->ItemCaption(), "None");
  EXPECT_EQ(events->edtClickTransition->Value(), 10);
  events->hintPhotoTargetEvent->HideWindow();

  scene->CreateCamera(0, "Free");
  const unsigned photo = scene->CreateCamera(2, "Photo")->Id;
  scene->CreateCamera(3, "Presentation");
  scene->SelectObject(box->Id, nullptr);
  Click(button, QPoint(5, 5));
  ASSERT_EQ(cameras->List()->GetCount(), 2);
  EXPECT_EQ(cameras->ItemIndexID(), 0);
  const std::size_t before = NewSteps();
  Pick(cameras, static_cast<int>(photo));
  EXPECT_EQ(P().MouseClickCamera, photo);
  EXPECT_EQ(NewSteps(), before + 1);
  events->hintPhotoTargetEvent->HideWindow();
  Click(button, QPoint(5, 5));
  EXPECT_EQ(cameras->ItemIndexID(), static_cast<int>(photo));
  events->hintPhotoTargetEvent->HideWindow();
  box->SetMouseClickCamera(photo + 1000, true);
  Click(button, QPoint(5, 5));
  EXPECT_EQ(cameras->ItemCaption(), "None");
  events->hintPhotoTargetEvent->HideWindow();
}

// A value confirmed with Enter in a pop-up and the pop-up closed before the
// edit was left: the change keeps its own undo step, and the next change
// does not swallow it.
TEST_F(KEventsGroupTest, AConfirmedValueKeepsItsStepWhenThePopupCloses) {
  Pick(Named<KImageComboBox>("cmbMouseOverEvent"), 11);
  auto* button = Named<KButton>("edtMouseOverEventEdit");
  Click(button, QPoint(5, 5));
  ASSERT_TRUE(QTest::qWaitFor([&] { return events->hintTransformEvent->isVisible(); }, kEventMs));
  Type(events->edtMouseOverXYZ[2]->Edit(), "\b\b\b\b\b4\r");
  EXPECT_EQ(P().MouseOverMove.z, 4.0f);
  const std::size_t before = NewSteps();
  events->hintTransformEvent->HideWindow();
  EXPECT_EQ(NewSteps(), before + 1);
  Pick(Named<KImageComboBox>("cmbMouseOverEvent"), 1);
  EXPECT_EQ(NewSteps(), before + 2);
  history.Undo();
  EXPECT_EQ(P().MouseOverEvent, 11);
  EXPECT_EQ(P().MouseOverMove.z, 4.0f);
  history.Undo();
  EXPECT_EQ(P().MouseOverMove.z, 0.0f);
}

}  // namespace
