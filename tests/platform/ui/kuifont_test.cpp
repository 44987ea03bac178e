// The program's font is installed here at its height.

#include "platform/kuifont.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>

#include "support/glharness.h"

namespace {

TEST(UiFont, IsAnInstalledFamilyAtTheControlsHeight) {
  OMBRISK_NEED_DISPLAY();
  for (bool bold : {false, true}) {
    const QFont font = UiFont(bold);
    const QFontInfo info(font);
    // The family is found as it is named, not substituted.
    EXPECT_EQ(info.family(), UiFontFamily);
    EXPECT_EQ(info.pixelSize(), UiFontPixelHeight);
    EXPECT_EQ(info.bold(), bold);
    // A line of text fits the controls' rows of 16 pixels or so.
    const QFontMetrics metrics(font);
    EXPECT_GE(metrics.height(), 12);
    EXPECT_LE(metrics.height(), 15);
  }
}

}  // namespace
