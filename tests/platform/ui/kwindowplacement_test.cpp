// The main window's own place on screens of every size.
#include "platform/kwindowplacement.h"

#include <gtest/gtest.h>

namespace {

TEST(KWindowPlacement, TheOwnPlaceIsCentredOnTheScreenAndKeepsTheMinimum) {
  const QSize minimum(980, 700);
  struct Case {
    const char* what;
    QRect available;
    bool managed;
    QRect place;
  };
  const Case cases[] = {
      {"a large screen", {0, 0, 2560, 1440}, true, {128, 72, 2304, 1296}},
      {"a screen with a panel on top", {0, 32, 1600, 968}, true, {80, 80, 1440, 871}},
      {"a screen smaller than the minimum", {0, 0, 1024, 600}, true, {22, 0, 980, 700}},
      {"no window manager", {0, 0, 1280, 1024}, false, {0, 0, 1280, 1024}},
  };
  for (const Case& c : cases) {
    const QRect place = KWindowPlacement::NormalGeometry(c.available, minimum, c.managed);
    EXPECT_EQ(place, c.place) << c.what << ": " << place.x() << "," << place.y() << " "
                              << place.width() << "x" << place.height();
  }
}

}  // namespace
