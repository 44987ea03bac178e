// A shortcut reassigned in the shortcuts dialog is kept: after a restart
// the new keys run the command and the old ones no longer do.
#include "journeys/journeyfixture.h"

namespace {

class ShortcutJourney : public JourneyTest {
 protected:
  // Places in the dialog: the rows are 20 pixels high, sorted by their
  // text; "File - Exit" is the twelfth.
  static constexpr QPoint kExitRow{100, 11 * 20 + 10};
  static constexpr QPoint kShortcutEdit{410, 100};
  static constexpr QPoint kAssignButton{410, 128};
  static inline const QRect kEditArea{335, 90, 150, 20};
};

TEST_F(ShortcutJourney, AReassignedShortcutWorksAfterARestart) {
  Start();
  driver_.PressKey(XK_k, KJourneyDriver::kControl | KJourneyDriver::kShift | KJourneyDriver::kAlt);
  ASSERT_TRUE(driver_.WaitForWindowTitled("Keyboard shortcuts", kBoxMs));
  ASSERT_TRUE(driver_.WaitForKeyboard("Keyboard shortcuts", kBoxMs));
  const QRect dialog = driver_.WindowRectTitled("Keyboard shortcuts");
  const auto click = [&](QPoint at) {
    driver_.ClickScreen(dialog.x() + at.x(), dialog.y() + at.y());
  };
  const QRect edit = kEditArea.translated(dialog.topLeft());
  const auto editPixels = [&] { return driver_.ScreenScreenshot().copy(edit); };

  QImage shown = editPixels();
  click(kExitRow);
  ASSERT_TRUE(KJourneyDriver::WaitUntil([&] { return editPixels() != shown; }, kBoxMs))
      << "the row's shortcut is not shown";
  shown = editPixels();
  click(kShortcutEdit);
  driver_.PressKey(XK_e, KJourneyDriver::kControl);
  ASSERT_TRUE(KJourneyDriver::WaitUntil([&] { return editPixels() != shown; }, kBoxMs))
      << "the pressed keys are not shown";
  KJourneyDriver::SaveArtifact(driver_.ScreenScreenshot().copy(dialog), "shortcut_captured");
  click(kAssignButton);
  // Esc away from the edit closes the dialog, which writes the settings.
  click(kExitRow);
  driver_.PressKey(XK_Escape);
  ASSERT_TRUE(driver_.WaitForNoWindowTitled("Keyboard shortcuts", kBoxMs));
  Barrier();
  driver_.PressKey(XK_e, KJourneyDriver::kControl);
  ASSERT_EQ(driver_.WaitForExit(kEndMs), 0) << "Ctrl+E does not quit: " << driver_.ProgramErrors();

  Start();
  // The old keys first, then a key whose effect shows: once it shows, the
  // program has handled Ctrl+Q and is still there.
  driver_.PressKey(XK_q, KJourneyDriver::kControl);
  const QImage fourViews = SteadyViews();
  driver_.PressKey(XK_w);
  ASSERT_TRUE(driver_.WaitForChange(kViews, fourViews, kBoxMs)) << "W does not reach the window";
  EXPECT_TRUE(driver_.ProgramRunning()) << "the old shortcut Ctrl+Q still quits";
  KJourneyDriver::SaveArtifact(driver_.Screenshot(), "shortcut_after_restart");
  driver_.PressKey(XK_e, KJourneyDriver::kControl);
  EXPECT_EQ(driver_.WaitForExit(kEndMs), 0) << "Ctrl+E does not quit after a restart";
}

}  // namespace
