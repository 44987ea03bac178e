// A shortcut reassigned in the shortcuts dialog is kept: after a restart
// the new keys run the command and the old ones no longer do. The keys and
// the fields: T enters the timeline layout with the keyboard outside every
// field, and T again leaves it, the object's name as it was; a field the
// user clicked into gets the keys that type (S is no Snap there), and the
// commands of Ctrl work from it (Ctrl+Z takes back a value applied with
// Enter, Ctrl+S saves).
#include <filesystem>
#include <string>

#include "journeys/journeydocument.h"
#include "journeys/journeyfixture.h"
#include "journeys/mainwindowplaces.h"

namespace {

class ShortcutJourney : public JourneyTest {
 protected:
  // Places in the dialog: the rows are 20 pixels high, sorted by their
  // text; "File - Exit" is the twelfth.
  static constexpr QPoint kExitRow{100, 11 * 20 + 10};
  static constexpr QPoint kShortcutEdit{410, 100};
  static constexpr QPoint kAssignButton{410, 128};
  static inline const QRect kEditArea{335, 90, 150, 20};
  // The box's row in the object list, a place of the window without a
  // hover look, the tool strip and the whole window.
  static constexpr QPoint kBoxInList{28, 84};
  static constexpr QPoint kAway{700, 300};
  // The Snap button of the tool strip, away from the two buttons whose
  // hover look the barrier uses.
  static inline const QRect kSnapButton{533, 704, 34, 34};
  static inline const QRect kWindow{0, 0, 1280, 1000};
  // The name field of the box's page in the timeline layout.
  static constexpr QPoint kTimelineLayoutName{170, 112};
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

TEST_F(ShortcutJourney, KeysThatTypeGoIntoTheFieldAndTheCommandsOfCtrlWorkFromIt) {
  const std::string document = driver_.DocumentsFolder() + "/fields.omb";
  ASSERT_TRUE(journeydocument::WriteBox(document, 1.0f));
  StartWith(document);
  // The box selected in the list, the keyboard in the views.
  driver_.Click(kBoxInList.x(), kBoxInList.y());
  Barrier();
  driver_.PressKey(XK_Escape);
  driver_.MoveTo(kAway.x(), kAway.y());
  const QImage snapOff = mainwindowplaces::Steady(driver_, kSnapButton);

  // T: the timeline layout; T again: the normal layout back, and the name
  // the document gave the box is kept.
  const std::string name = journeydocument::ReadBox(document).name;
  ASSERT_FALSE(name.empty());
  const QImage layout = mainwindowplaces::Steady(driver_, kWindow);
  driver_.PressKey(XK_t);
  ASSERT_TRUE(driver_.WaitForChange(kWindow, layout, kBoxMs)) << "T shows no timeline layout";
  KJourneyDriver::SaveArtifact(driver_.Screenshot(), "shortcut_timeline_layout");
  mainwindowplaces::Steady(driver_, kWindow);
  driver_.PressKey(XK_t);
  driver_.MoveTo(kAway.x(), kAway.y());
  const bool normalAgain = KJourneyDriver::WaitUntil(
      [&] {
        return KJourneyDriver::DifferingShare(driver_.Screenshot(kWindow), layout, 16) < 0.01;
      },
      kBoxMs);
  KJourneyDriver::SaveArtifact(driver_.Screenshot(), "shortcut_timeline_layout_left");
  ASSERT_TRUE(normalAgain) << "the second T does not leave the timeline layout";
  std::filesystem::remove(document);
  driver_.PressKey(XK_s, KJourneyDriver::kControl);
  ASSERT_TRUE(KJourneyDriver::WaitUntil(
      [&] { return !journeydocument::ReadBox(document).name.empty(); }, kBoxMs))
      << "Ctrl+S saves nothing";
  EXPECT_EQ(journeydocument::ReadBox(document).name, name) << "T, T renamed the box";

  // In the timeline layout the name field, clicked into, gets "as"; Ctrl+S
  // saves from it.
  driver_.PressKey(XK_t);
  ASSERT_TRUE(driver_.WaitForChange(kWindow, layout, kBoxMs)) << "T shows no timeline layout";
  mainwindowplaces::Steady(driver_, kWindow);
  driver_.Click(kTimelineLayoutName.x(), kTimelineLayoutName.y());
  driver_.PressKey(XK_a, KJourneyDriver::kControl);
  driver_.TypeText("as");
  driver_.PressKey(XK_s, KJourneyDriver::kControl);
  ASSERT_TRUE(KJourneyDriver::WaitUntil(
      [&] { return journeydocument::ReadBox(document).name == "as"; }, kBoxMs))
      << "the saved name is \"" << journeydocument::ReadBox(document).name << "\"";
  KJourneyDriver::SaveArtifact(driver_.Screenshot(), "shortcut_name_typed");

  // Back in the normal layout Snap is still off.
  driver_.PressKey(XK_Escape);
  driver_.PressKey(XK_t);
  driver_.MoveTo(kAway.x(), kAway.y());
  const bool snapStaysOff = KJourneyDriver::WaitUntil(
      [&] {
        return KJourneyDriver::DifferingShare(driver_.Screenshot(kSnapButton), snapOff, 16) < 0.001;
      },
      kBoxMs);
  if (!snapStaysOff) {
    KJourneyDriver::SaveArtifact(snapOff, "shortcut_snap_before");
    KJourneyDriver::SaveArtifact(driver_.Screenshot(kSnapButton), "shortcut_snap_after");
  }
  ASSERT_TRUE(snapStaysOff) << "the Snap button is not as before: Snap came on";

  // A size typed and Enter: Ctrl+S saves it; Ctrl+Z takes it back, and
  // Ctrl+S saves that, all from the field.
  const QImage views = SteadyViews();
  driver_.Click(mainwindowplaces::kBoxSize.x(), mainwindowplaces::kBoxSize.y());
  driver_.PressKey(XK_a, KJourneyDriver::kControl);
  driver_.TypeText("3");
  driver_.PressKey(XK_Return);
  ASSERT_TRUE(driver_.WaitForChange(kViews, views, kBoxMs)) << "the size typed changes nothing";
  KJourneyDriver::SaveArtifact(driver_.Screenshot(), "shortcut_size_applied");
  driver_.PressKey(XK_s, KJourneyDriver::kControl);
  ASSERT_TRUE(KJourneyDriver::WaitUntil(
      [&] { return journeydocument::ReadBox(document).size == 3.0f; }, kBoxMs))
      << "the saved size is " << journeydocument::ReadBox(document).size;
  driver_.PressKey(XK_z, KJourneyDriver::kControl);
  ASSERT_TRUE(KJourneyDriver::WaitUntil(
      [&] { return KJourneyDriver::DifferingShare(driver_.Screenshot(kViews), views, 24) < 0.002; },
      kBoxMs))
      << "Ctrl+Z in the field does not take the size back";
  driver_.PressKey(XK_s, KJourneyDriver::kControl);
  ASSERT_TRUE(KJourneyDriver::WaitUntil(
      [&] { return journeydocument::ReadBox(document).size == 1.0f; }, kBoxMs))
      << "the saved size is " << journeydocument::ReadBox(document).size;
  EXPECT_EQ(journeydocument::ReadBox(document).name, "as");
  Quit(Asks::kMaybe);
}

}  // namespace
