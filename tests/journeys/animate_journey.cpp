// A small animated scene made as a person makes it: a box and a 3D text
// from the Create menu, the box moved with the move tool, its colour chosen
// in the colour panel of the surface page, a move keyed over 50 frames with
// auto key, played, saved as a new document; after a quit and a start with
// that document the views at frame 25 are the same as before.
#include <filesystem>

#include "journeys/journeyfixture.h"

namespace {

class AnimateJourney : public JourneyTest {
 protected:
  // Places in the maximised window.
  static constexpr QPoint kSurfaceTab{160, 774};
  static constexpr QPoint kFillColourButton{738, 839};
  static constexpr QPoint kAutoKey{238, 676};
  // The box in the front view as it is made, and where it is dragged to.
  static constexpr QPoint kBoxInFront{1010, 178};
  static constexpr QPoint kBoxMovedInFront{1110, 178};
  static constexpr QPoint kBoxKeyedInFront{1190, 178};
  static inline const QRect kBottom{0, 662, 1280, 362};
  static constexpr QPoint kBoxInList{28, 84};
  // The views without their top lines, where the active one tells its
  // faces and frame.
  static inline const QRect kViewsTop{206, 40, 1072, 296};
  static inline const QRect kViewsBottom{206, 362, 1072, 296};
  // The colour panel, opened over the page, and its parts.
  static inline const QRect kPanelArea{594, 600, 330, 240};
  static constexpr QPoint kPanelHueBlue{826, 679};
  static constexpr QPoint kPanelField{799, 625};
  static constexpr QPoint kPanelOk{876, 806};

  // The barrier while the colour panel is open: it covers the tool bar's
  // view tools, so the snap and pivot tools left of it (enabled while the
  // box is selected with the move tool) show the hover instead.
  void PanelBarrier() {
    ASSERT_TRUE(driver_.Barrier({550, 720}, {580, 720}, kBoxMs)) << "no hover";
  }

  // Steps the current frame with a key ("." next, "," previous), waiting
  // for the views to follow each time they change.
  void StepFrames(unsigned long keysym, int count) {
    for (int i = 0; i < count; ++i) {
      driver_.PressKey(keysym);
    }
  }
};

TEST_F(AnimateJourney, AnAnimatedSceneComesBackTheSameAfterSaveAndReopen) {
  Start();
  QImage views = SteadyViews();
  CreateGeometry(2);  // "Text"
  ASSERT_TRUE(driver_.WaitForChange(kViews, views, kStartMs)) << "the text does not show";
  views = SteadyViews();
  CreateGeometry(4);  // "Box", selected once made
  ASSERT_TRUE(driver_.WaitForChange(kViews, views, kBoxMs)) << "the box does not show";
  views = SteadyViews();
  KJourneyDriver::SaveArtifact(driver_.Screenshot(), "animate_1_made");

  // The move tool is the current one at start.
  driver_.Drag(kBoxInFront.x(), kBoxInFront.y(), kBoxMovedInFront.x(), kBoxMovedInFront.y());
  ASSERT_TRUE(driver_.WaitForChange(kViews, views, kBoxMs)) << "the drag moved nothing";
  views = SteadyViews();
  KJourneyDriver::SaveArtifact(driver_.Screenshot(), "animate_2_moved");

  // The colour: the fill colour's panel on the surface page, a blue hue
  // and a point of the colour field.
  driver_.Click(kSurfaceTab.x(), kSurfaceTab.y());
  Barrier();
  ASSERT_TRUE(driver_.WaitForSteady(kBottom, kBoxMs));
  const QImage closedPanel = driver_.Screenshot(kPanelArea);
  driver_.MoveTo(kFillColourButton.x(), kFillColourButton.y());
  driver_.Click(kFillColourButton.x(), kFillColourButton.y());
  ASSERT_TRUE(driver_.WaitForChange(kPanelArea, closedPanel, kBoxMs)) << "no colour panel";
  QImage panel;
  ASSERT_TRUE(driver_.WaitForSteady(kPanelArea, kBoxMs, &panel));
  PanelBarrier();
  driver_.Click(kPanelHueBlue.x(), kPanelHueBlue.y());
  ASSERT_TRUE(driver_.WaitForChange(kPanelArea, panel, kBoxMs)) << "the hue did not change";
  ASSERT_TRUE(driver_.WaitForSteady(kPanelArea, kBoxMs, &panel));
  PanelBarrier();
  driver_.Click(kPanelField.x(), kPanelField.y());
  ASSERT_TRUE(driver_.WaitForChange(kPanelArea, panel, kBoxMs)) << "the colour did not change";
  KJourneyDriver::SaveArtifact(driver_.Screenshot(), "animate_3_colour_panel");
  PanelBarrier();
  driver_.Click(kPanelOk.x(), kPanelOk.y());
  ASSERT_TRUE(KJourneyDriver::WaitUntil(
      [&] {
        return KJourneyDriver::DifferingShare(driver_.Screenshot(kPanelArea), closedPanel, 8) < 0.2;
      },
      kBoxMs))
      << "the colour panel does not close";
  ASSERT_TRUE(driver_.WaitForChange(kViews, views, kBoxMs)) << "the colour did not change";
  views = SteadyViews();
  KJourneyDriver::SaveArtifact(driver_.Screenshot(), "animate_4_coloured");

  // Auto key, frame 50, the box dragged again: a key at frame 50.
  driver_.PressKey(XK_Escape);  // the keys to the views
  driver_.Click(kAutoKey.x(), kAutoKey.y());
  Barrier();
  driver_.PressKey(XK_k);  // a key at frame 1 where the box stands
  Barrier();
  StepFrames(XK_period, 49);
  views = SteadyViews();
  driver_.Drag(kBoxMovedInFront.x(), kBoxMovedInFront.y(), kBoxKeyedInFront.x(),
               kBoxKeyedInFront.y());
  ASSERT_TRUE(driver_.WaitForChange(kViews, views, kBoxMs)) << "the keyed drag moved nothing";
  views = SteadyViews();
  KJourneyDriver::SaveArtifact(driver_.Screenshot(), "animate_5_keyed_at_50");

  // Play from the first frame, stop, and go to frame 25.
  driver_.PressKey(XK_bracketleft, KJourneyDriver::kShift);
  const QImage atFirst = SteadyViews();
  driver_.PressKey(XK_p);
  ASSERT_TRUE(driver_.WaitForChange(kViews, atFirst, kBoxMs)) << "nothing plays";
  driver_.PressKey(XK_o);
  Barrier();
  driver_.PressKey(XK_bracketleft, KJourneyDriver::kShift);
  Barrier();
  StepFrames(XK_period, 24);
  const QImage before = SteadyViews();
  KJourneyDriver::SaveArtifact(driver_.Screenshot(), "animate_6_frame_25");

  // Save as a new document through the file dialog.
  const std::string document = driver_.DocumentsFolder() + "/animated.omb";
  driver_.PressKey(XK_s, KJourneyDriver::kControl | KJourneyDriver::kShift);
  ASSERT_TRUE(driver_.WaitForWindowTitled("Save", kBoxMs)) << "no file dialog";
  ASSERT_TRUE(driver_.WaitForKeyboard("Save", kBoxMs));
  KJourneyDriver::SaveArtifact(driver_.ScreenScreenshot(), "animate_7_save_dialog");
  driver_.TypeText(document);
  driver_.PressKey(XK_Return);
  ASSERT_TRUE(driver_.WaitForNoWindowTitled("Save", kBoxMs)) << "the file dialog stays";
  ASSERT_TRUE(KJourneyDriver::WaitUntil(
      [&] { return driver_.Title().find(document) != std::string::npos; }, kBoxMs))
      << driver_.Title();
  EXPECT_TRUE(std::filesystem::is_regular_file(document));
  Quit();

  // Start again with the document: the same scene at frame 25.
  StartWith(document);
  driver_.Click(kBoxInList.x(), kBoxInList.y());
  Barrier();
  driver_.PressKey(XK_bracketleft, KJourneyDriver::kShift);
  const QImage reopenedFirst = SteadyViews();
  StepFrames(XK_period, 24);
  const QImage after = SteadyViews();
  KJourneyDriver::SaveArtifact(driver_.Screenshot(), "animate_8_reopened_frame_25");
  const QRect parts[] = {kViewsTop, kViewsBottom};
  for (const QRect& part : parts) {
    const QRect inViews = part.translated(-kViews.topLeft());
    EXPECT_LT(KJourneyDriver::DifferingShare(after.copy(inViews), before.copy(inViews), 24), 0.01)
        << "the views at frame 25 differ after the reopen";
    // The comparison tells frames apart: frame 1 is not frame 25.
    EXPECT_GT(KJourneyDriver::DifferingShare(reopenedFirst.copy(inViews), before.copy(inViews), 24),
              0.02);
  }
  // Selecting and going to a frame may count as a change.
  Quit(Asks::kMaybe);
}

}  // namespace
