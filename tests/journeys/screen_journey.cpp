// The window on screens of every size under a window manager, scaled ones
// too (QT_SCALE_FACTOR, where fewer points are left than the screen has
// pixels): maximised it covers the screen, whatever its size, and
// un-maximised it keeps its frame and its pages on the screen.
#include <algorithm>
#include <cmath>

#include "journeys/journeyfixture.h"

namespace {

struct Screen {
  QSize size;
  double scale;
};

class ScreenJourney : public JourneyTest, public ::testing::WithParamInterface<Screen> {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(driver_.StartServer(&why, GetParam().size)) << why;
    ASSERT_TRUE(driver_.StartWindowManager(&why)) << why;
    if (GetParam().scale != 1.0) {
      driver_.AddProgramVariable("QT_SCALE_FACTOR=" + std::to_string(GetParam().scale));
    }
  }
};

TEST_P(ScreenJourney, TheWindowMaximisesAndUnmaximisedFitsTheScreen) {
  const QRect screen(QPoint(0, 0), GetParam().size);
  const double scale = GetParam().scale;
  const std::string size = std::to_string(screen.width()) + "x" + std::to_string(screen.height()) +
                           (scale != 1.0 ? "_at_" + std::to_string(qRound(scale * 100)) : "");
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
  // bottom edge on it, and never below the window's minimum (980 by 700
  // points, where 90 % of the screen's points hold that much; that share
  // where they do not), in the screen's pixels.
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
  const double points[2] = {screen.width() / scale, screen.height() / scale};
  EXPECT_GE(driver_.WindowRect().width(), std::floor(std::min(980.0, 0.9 * points[0]) * scale) - 2);
  EXPECT_GE(driver_.WindowRect().height(),
            std::floor(std::min(700.0, 0.9 * points[1]) * scale) - 2);
  driver_.WaitForSteady(QRect(QPoint(0, 0), driver_.WindowRect().size()), kBoxMs, &picture);
  KJourneyDriver::SaveArtifact(driver_.ScreenScreenshot(), "screen_" + size + "_own_size");

  // And back to maximised, by the manager's button.
  driver_.SetMaximized(true);
  EXPECT_TRUE(KJourneyDriver::WaitUntil(
      [&] { return driver_.Maximized() && driver_.FrameRect() == screen; }, kBoxMs));
  Quit();
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenJourney,
                         ::testing::Values(Screen{{2560, 1440}, 1.0}, Screen{{1600, 1000}, 1.0},
                                           Screen{{1280, 720}, 1.0}, Screen{{1600, 1000}, 1.5},
                                           Screen{{2560, 1440}, 2.0}),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                           std::string name = std::to_string(info.param.size.width()) + "x" +
                                              std::to_string(info.param.size.height());
                           if (info.param.scale != 1.0) {
                             name += "_at_" + std::to_string(qRound(info.param.scale * 100));
                           }
                           return name;
                         });

}  // namespace
