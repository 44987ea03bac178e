// A broken document on the command line: the load error is shown in a box,
// the scene stays empty, and the program goes on working.
#include <fstream>

#include "journeys/journeyfixture.h"

namespace {

class BrokenDocumentJourney : public JourneyTest {};

TEST_F(BrokenDocumentJourney, ShowsTheLoadErrorAnEmptySceneAndKeepsWorking) {
  // The empty scene as a plain start shows it.
  Start();
  const QImage empty = SteadyViews();
  Quit();

  const std::string broken = driver_.DocumentsFolder() + "/broken.omb";
  {
    std::ofstream file(broken, std::ios::binary);
    file << "OMB3D not a scene document at all \x01\x02\x03\xff\xfe";
  }
  Start({broken}, true);
  ASSERT_TRUE(driver_.WaitForWindowTitled("Error", kStartMs)) << driver_.ProgramErrors();
  KJourneyDriver::SaveArtifact(driver_.ScreenScreenshot(), "broken_error_box");
  const QRect box = driver_.WindowRectTitled("Error");
  EXPECT_GT(box.width(), 100);
  PressIn("Error", XK_Return);
  ASSERT_TRUE(driver_.WaitForNoWindowTitled("Error", kBoxMs)) << "Enter did not close the box";
  EXPECT_EQ(driver_.Title(), "Ombrisk3D by Quarnell");
  const QImage after = SteadyViews();
  KJourneyDriver::SaveArtifact(after, "broken_views_after_error");
  EXPECT_LT(KJourneyDriver::DifferingShare(after, empty, 8), 0.001) << "the scene is not empty";

  // It keeps working: a box made from the menu shows in the views.
  CreateGeometry(4);
  ASSERT_TRUE(driver_.WaitForChange(kViews, after, kBoxMs)) << "the box does not show";
  const QImage withBox = SteadyViews();
  KJourneyDriver::SaveArtifact(driver_.Screenshot(), "broken_then_box");
  EXPECT_GT(KJourneyDriver::DifferingShare(withBox, empty, 8), 0.01);
  Quit(Asks::kYes);
}

}  // namespace
