// The window on screens of every size under a window manager: maximised it
// covers the screen, whatever its size, and un-maximised it keeps its frame
// and its pages on the screen.
#include "journeys/journeyfixture.h"

namespace {

class ScreenJourney : public JourneyTest, public ::testing::WithParamInterface<QSize> {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(driver_.StartServer(&why, GetParam())) << why;
    ASSERT_TRUE(driver_.StartWindowManager(&why)) << why;
  }
};

TEST_P(ScreenJourney, TheWindowMaximisesAndUnmaximisedFitsTheScreen) {
  const QRect screen(QPoint(0, 0), GetParam());
  const std::string size = std::to_string(screen.width()) + "x" + std::to_string(screen.height());
  std::string why;
  ASSERT_TRUE(driver_.StartProgram({}, &why)) << why;
  ASSERT_TRUE(driver_.WaitForMainWindow("Ombrisk3D", kStartMs))
      << "no main window; the program said: " << driver_.ProgramErrors();

  // Maximised by the manager: the frame is the screen, the window all of
  // it but the title bar.
  ASSERT_TRUE(KJourneyDriver::WaitUntil(
      [&] { return driver_.Maximized() && driver_.FrameRect() == screen; }, kBoxMs))
      << "maximised " << driver_.Maximized() << ", the frame at " << driver_.FrameRect().x() << ","
      << driver_.FrameRect().y() << " " << driver_.FrameRect().width() << "x"
      << driver_.FrameRect().height();
  EXPECT_EQ(driver_.WindowRect().width(), screen.width());
  EXPECT_GT(driver_.WindowRect().height(), screen.height() * 9 / 10);
  QImage picture;
  driver_.WaitForSteady(QRect(QPoint(0, 0), driver_.WindowRect().size()), kBoxMs, &picture);
  KJourneyDriver::SaveArtifact(driver_.ScreenScreenshot(), "screen_" + size + "_maximised");

  // Its own size: smaller than the screen, the frame and the window's
  // bottom edge on it, and never below the window's minimum.
  // The manager may move the window before it resizes it: the place
  // counts once it has settled on the screen.
  driver_.SetMaximized(false);
  KJourneyDriver::WaitUntil(
      [&] {
        return !driver_.Maximized() && screen.contains(driver_.FrameRect()) &&
               driver_.FrameRect().width() < screen.width();
      },
      kBoxMs);
  ASSERT_FALSE(driver_.Maximized()) << "the manager does not give the window back its own size";
  const QRect frame = driver_.FrameRect();
  EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width()
                                      << "x" << frame.height() << " on " << size;
  EXPECT_LT(frame.width(), screen.width());
  EXPECT_GE(driver_.WindowRect().width(), 980);
  EXPECT_GE(driver_.WindowRect().height(), 700);
  driver_.WaitForSteady(QRect(QPoint(0, 0), driver_.WindowRect().size()), kBoxMs, &picture);
  KJourneyDriver::SaveArtifact(driver_.ScreenScreenshot(), "screen_" + size + "_own_size");

  // And back to maximised, by the manager's button.
  driver_.SetMaximized(true);
  EXPECT_TRUE(KJourneyDriver::WaitUntil(
      [&] { return driver_.Maximized() && driver_.FrameRect() == screen; }, kBoxMs));
  Quit();
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenJourney,
                         ::testing::Values(QSize(2560, 1440), QSize(1600, 1000)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                           return std::to_string(info.param.width()) + "x" +
                                  std::to_string(info.param.height());
                         });

}  // namespace
