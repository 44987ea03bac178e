// Start and quit: the window comes up on a display without a window
// manager, takes the keyboard by itself, and Ctrl+Q ends the program cleanly;
// a logout's SIGTERM keeps a changed scene, which the next start offers.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "journeys/journeyfixture.h"

namespace {

class StartJourney : public JourneyTest {};

TEST_F(StartJourney, StartsShowsItsWindowAndQuitsWithCtrlQ) {
  Start();
  EXPECT_EQ(driver_.Title(), "Ombrisk3D by Quarnell") << driver_.Title();
  QImage window;
  driver_.WaitForSteady(QRect(0, 0, 1280, 1024), 10000, &window);
  KJourneyDriver::SaveArtifact(window, "start_window");
  EXPECT_GE(window.width(), 1000);
  Quit();
}

// SIGTERM with a box made and never saved: the program ends at once with
// 128 + 15, its settings written and the scene kept in its state folder,
// which the log names. Started again, it asks whether to open the kept
// scene; Yes (the box's default) opens it from the working folder.
TEST_F(StartJourney, ASigtermKeepsTheChangedSceneForTheNextStart) {
  namespace fs = std::filesystem;
  const fs::path state = fs::path(driver_.Home()) / ".local/state/ombrisk3d";
  const fs::path working = fs::path(driver_.DocumentsFolder()) / "Quarnell/Ombrisk";
  Start();
  CreateGeometry(4);
  Barrier();
  ASSERT_TRUE(driver_.SignalProgram(SIGTERM));
  EXPECT_EQ(driver_.WaitForExit(kEndMs), 128 + SIGTERM) << driver_.ProgramErrors();
  const fs::path copy = state / "Untitled (recovered).omb";
  EXPECT_TRUE(fs::is_regular_file(copy));
  EXPECT_TRUE(fs::is_regular_file(working / "Ombrisk3D.xml"));
  std::stringstream log;
  for (const auto& entry : fs::directory_iterator(state)) {
    if (entry.path().extension() == ".log") log << std::ifstream(entry.path()).rdbuf();
  }
  EXPECT_NE(log.str().find("was kept in '" + copy.string() + "'"), std::string::npos) << log.str();

  Start({}, true);
  ASSERT_TRUE(driver_.WaitForWindowTitled("Confirm", kStartMs)) << driver_.ProgramErrors();
  PressIn("Confirm", XK_Return);
  const std::string opened = (working / "Untitled (recovered).omb").string();
  EXPECT_TRUE(KJourneyDriver::WaitUntil(
      [&] { return driver_.Title().find(opened) != std::string::npos; }, kStartMs))
      << driver_.Title();
  EXPECT_FALSE(fs::exists(copy));
  Quit();
}

}  // namespace
