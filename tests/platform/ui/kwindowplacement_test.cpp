// The main window's own place on screens of every size, scaled ones
// included (their free area counted in the scaled pixels Qt gives).
#include "platform/kwindowplacement.h"

#include <gtest/gtest.h>

namespace {

TEST(KWindowPlacement, TheWindowAndItsFrameFitTheFreeAreaOfEveryScreen) {
  const QSize minimum(980, 700);
  struct Case {
    const char* what;
    QRect available;
    bool managed;
    QSize fitted;
    QRect place;
  };
  const Case cases[] = {
      {"a large screen", {0, 0, 2560, 1440}, true, {980, 700}, {128, 72, 2304, 1296}},
      {"a screen with a panel on top", {0, 32, 1600, 968}, true, {980, 700}, {80, 80, 1440, 871}},
      // 1280x720 has 648 rows in its share: the frame's title bar keeps
      // 36 rows above the window.
      {"a 720-row screen", {0, 0, 1280, 720}, true, {980, 648}, {64, 36, 1152, 648}},
      {"a screen smaller than the minimum",
       {0, 0, 1024, 600},
       true,
       {921, 540},
       {51, 30, 921, 540}},
      // 1600x1000 at a scale of 1.5, with a panel of 40 of its pixels.
      {"a scaled screen", {0, 27, 1067, 640}, true, {960, 576}, {54, 59, 960, 576}},
      {"no window manager", {0, 0, 1280, 1024}, false, {980, 700}, {0, 0, 1280, 1024}},
      {"a scaled screen without a manager",
       {0, 0, 1067, 667},
       false,
       {980, 667},
       {0, 0, 1067, 667}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QSize fitted = KWindowPlacement::FittedMinimum(c.available, minimum, c.managed);
    EXPECT_EQ(fitted, c.fitted) << fitted.width() << "x" << fitted.height();
    const QRect place = KWindowPlacement::NormalGeometry(c.available, c.managed);
    EXPECT_EQ(place, c.place) << place.x() << "," << place.y() << " " << place.width() << "x"
                              << place.height();
    EXPECT_TRUE(c.available.contains(place));
    EXPECT_GE(place.width(), fitted.width());
    EXPECT_GE(place.height(), fitted.height());
  }
}

}  // namespace
