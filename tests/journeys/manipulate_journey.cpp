// Objects placed as a person places them in auto-key mode: a box keyed at
// two frames by values typed into the numerical transform pop-up (F8) moves
// between its keys, and a point light and a target camera are dragged by
// their move handles, each drag one undo step.
#include <cmath>

#include "journeys/journeyfixture.h"

namespace {

class ManipulateJourney : public JourneyTest {
 protected:
  static constexpr QPoint kAutoKey{238, 676};
  // The object list's empty part: a click there takes the focus out of the
  // pop-up, which commits its values.
  static constexpr QPoint kListBelowItems{60, 300};
  // The X edit of the pop-up (Move), centred over the window.
  static constexpr QPoint kTransformX{666, 497};
  static inline const QRect kPopup{500, 420, 280, 180};
  // The front view, without its top line.
  static inline const QRect kFront{744, 40, 532, 296};
  static inline const QRect kTop{744, 362, 532, 296};
  // The X arrow of an object at the origin in the front view, and where it
  // is dragged to.
  static constexpr QPoint kArrowAtOrigin{1060, 177};
  static constexpr QPoint kArrowMoved{1150, 177};
  // The page tabs and the creation buttons of the light and camera pages.
  static constexpr QPoint kLightTab{320, 773};
  static constexpr QPoint kPointLight{47, 813};
  static constexpr QPoint kCameraTab{245, 773};
  static constexpr QPoint kTargetCamera{137, 812};

  // Switches auto key on and waits for its button to show it.
  void AutoKeyOn() {
    const QRect button(kAutoKey.x() - 30, kAutoKey.y() - 10, 60, 20);
    // Under the pointer already, so that its lighting up is not the change.
    driver_.MoveTo(kAutoKey.x(), kAutoKey.y());
    QImage off;
    ASSERT_TRUE(driver_.WaitForSteady(button, kBoxMs, &off));
    driver_.Click(kAutoKey.x(), kAutoKey.y());
    ASSERT_TRUE(driver_.WaitForChange(button, off, kBoxMs)) << "auto key does not come on";
    Barrier();
  }

  void StepFrames(unsigned long keysym, int count) {
    for (int i = 0; i < count; ++i) driver_.PressKey(keysym);
  }

  // Types the value as X into the pop-up and leaves it.
  void TypeX(const std::string& value) {
    const QImage closed = driver_.Screenshot(kPopup);
    driver_.PressKey(XK_F8);
    ASSERT_TRUE(driver_.WaitForChange(kPopup, closed, kBoxMs)) << "F8 opens no pop-up";
    QImage open;
    ASSERT_TRUE(driver_.WaitForSteady(kPopup, kBoxMs, &open));
    driver_.Click(kTransformX.x(), kTransformX.y());
    // Keys typed before the click gave the pop-up the keyboard go to the
    // window under it.
    ASSERT_TRUE(driver_.WaitForKeyboardAt(kTransformX.x(), kTransformX.y(), kBoxMs))
        << "the pop-up does not take the keyboard";
    driver_.PressKey(XK_a, KJourneyDriver::kControl);
    driver_.TypeText(value);
    driver_.PressKey(XK_Return);
    driver_.Click(kListBelowItems.x(), kListBelowItems.y());
    ASSERT_TRUE(KJourneyDriver::WaitUntil(
        [&] { return KJourneyDriver::DifferingShare(driver_.Screenshot(kPopup), open, 8) > 0.2; },
        kBoxMs))
        << "the pop-up does not close";
    Barrier();
  }

  // The mean column of the front view's pixels that differ from the empty
  // view: where the object stands, left to right; -1 when nothing differs.
  double ObjectColumn(const QImage& empty) {
    const QImage now = SteadyViews().copy(kFront.translated(-kViews.topLeft()));
    double sum = 0;
    long count = 0;
    for (int y = 0; y < now.height(); ++y) {
      for (int x = 0; x < now.width(); ++x) {
        const QRgb a = now.pixel(x, y);
        const QRgb b = empty.pixel(x, y);
        if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                std::abs(qBlue(a) - qBlue(b)) >
            60) {
          sum += x;
          ++count;
        }
      }
    }
    return count > 0 ? sum / static_cast<double>(count) : -1.0;
  }

  // Drags the X arrow at the origin in the front view: the view changes,
  // and one undo brings it back as it was.
  void DragIsOneUndoStep(const char* what) {
    const QImage before = SteadyViews();
    driver_.MoveTo(kArrowAtOrigin.x(), kArrowAtOrigin.y());
    Barrier();
    driver_.Drag(kArrowAtOrigin.x(), kArrowAtOrigin.y(), kArrowMoved.x(), kArrowMoved.y(), 12);
    ASSERT_TRUE(driver_.WaitForChange(kViews, before, kBoxMs)) << "the drag moved no " << what;
    const QImage moved = SteadyViews();
    KJourneyDriver::SaveArtifact(driver_.Screenshot(), std::string("manipulate_") + what);
    const QRect front = kFront.translated(-kViews.topLeft());
    EXPECT_GT(KJourneyDriver::DifferingShare(moved.copy(front), before.copy(front), 24), 0.001)
        << "the " << what << " does not move in the front view";
    driver_.PressKey(XK_z, KJourneyDriver::kControl);
    ASSERT_TRUE(driver_.WaitForChange(kViews, moved, kBoxMs)) << "undo changes nothing";
    // The click made the front view the active one, which moves the status
    // line and the frame: the views are compared inside their frames.
    const QImage undone = SteadyViews();
    for (const QRect& view : {kFront, kTop}) {
      const QRect inside = view.adjusted(4, 4, -4, -4).translated(-kViews.topLeft());
      EXPECT_LT(KJourneyDriver::DifferingShare(undone.copy(inside), before.copy(inside), 24), 0.001)
          << "one undo does not take the whole drag back";
    }
  }
};

TEST_F(ManipulateJourney, ABoxKeyedByTypedValuesMovesBetweenItsKeys) {
  Start();
  const QImage empty = SteadyViews().copy(kFront.translated(-kViews.topLeft()));
  QImage views = SteadyViews();
  CreateGeometry(4);  // "Box", selected once made, with the move tool
  ASSERT_TRUE(driver_.WaitForChange(kViews, views, kBoxMs)) << "the box does not show";
  AutoKeyOn();
  // X = -1 at frame 1, X = 1 at frame 21.
  TypeX("-1");
  StepFrames(XK_period, 20);
  TypeX("1");
  KJourneyDriver::SaveArtifact(driver_.Screenshot(), "manipulate_keyed_box");

  driver_.PressKey(XK_bracketleft, KJourneyDriver::kShift);  // the first frame
  const double first = ObjectColumn(empty);
  StepFrames(XK_period, 10);
  const double middle = ObjectColumn(empty);
  StepFrames(XK_period, 10);
  const double last = ObjectColumn(empty);
  KJourneyDriver::SaveArtifact(driver_.Screenshot(), "manipulate_box_at_frame_21");
  ASSERT_GE(first, 0.0);
  // Two units apart in the front view, the middle frame between them.
  EXPECT_GT(last - first, 150.0) << first << " " << middle << " " << last;
  EXPECT_GT(middle, first + 0.2 * (last - first)) << first << " " << middle << " " << last;
  EXPECT_LT(middle, last - 0.2 * (last - first)) << first << " " << middle << " " << last;
  Quit(Asks::kMaybe);
}

TEST_F(ManipulateJourney, APointLightIsDraggedByItsHandleInOneUndoStep) {
  Start();
  AutoKeyOn();
  driver_.Click(kLightTab.x(), kLightTab.y());
  Barrier();
  const QImage views = SteadyViews();
  driver_.Click(kPointLight.x(), kPointLight.y());
  ASSERT_TRUE(driver_.WaitForChange(kViews, views, kBoxMs)) << "the light does not show";
  DragIsOneUndoStep("light");
  Quit(Asks::kMaybe);
}

TEST_F(ManipulateJourney, ATargetCameraIsDraggedByItsHandleInOneUndoStep) {
  Start();
  AutoKeyOn();
  driver_.Click(kCameraTab.x(), kCameraTab.y());
  Barrier();
  const QImage views = SteadyViews();
  driver_.Click(kTargetCamera.x(), kTargetCamera.y());
  ASSERT_TRUE(driver_.WaitForChange(kViews, views, kBoxMs)) << "the camera does not show";
  // Its target stands at the origin, with the target's move handles.
  DragIsOneUndoStep("camera");
  Quit(Asks::kMaybe);
}

}  // namespace
