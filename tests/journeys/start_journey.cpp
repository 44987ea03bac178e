// Start and quit: the window comes up on a display without a window
// manager, takes the keyboard by itself, and Ctrl+Q ends the program cleanly.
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

}  // namespace
