#include "ui/controls/keasingpreview.h"

#include <gtest/gtest.h>

#include <QImage>

#include "support/glharness.h"
#include "ui/controls/controlwindow.h"

namespace {

constexpr std::uint32_t Red = 0x0000FF;
constexpr std::uint32_t Ground = 0x000000;
constexpr std::uint32_t Frame = 0x2D2D2D;

// The red row of a column, -1 when the column holds none (the topmost when
// a steep part fills several).
int CurveRowAt(const QImage& picture, int x) {
  for (int y = 1; y < picture.height() - 1; ++y) {
    if (PixelAt(picture, x, y) == Red) {
      return y;
    }
  }
  return -1;
}

// Without easing the value is the time itself: one red line from the
// bottom-left corner to the top-right one, every other pixel inside the
// frame black.
TEST(KEasingPreview, NoEasingDrawsTheRisingDiagonal) {
  OMBRISK_NEED_DISPLAY();
  auto window = ShowControlWindow();
  auto* preview = new KEasingPreview(window.get());
  preview->SetCurve(0, 0, 0, 0);
  const QImage picture = preview->PaintPicture(1);
  ASSERT_EQ(picture.size(), QSize(150, 80));
  for (int x = 1; x < 149; ++x) {
    // The column's first sample, t = x / 150, at trunc((1 - t) * 78) + 1.
    const int expected = (78 * (150 - x)) / 150 + 1;
    const int row = CurveRowAt(picture, x);
    EXPECT_NEAR(row, expected, 1) << "column " << x;
    for (int y = 1; y < 79; ++y) {
      if (std::abs(y - expected) > 1) {
        ASSERT_EQ(PixelAt(picture, x, y), Ground) << x << "," << y;
      }
    }
  }
  EXPECT_GE(CurveRowAt(picture, 1), 76);
  EXPECT_LE(CurveRowAt(picture, 148), 3);
  for (const QPoint corner : {QPoint(0, 0), QPoint(149, 0), QPoint(0, 79), QPoint(149, 79)}) {
    EXPECT_EQ(PixelAt(picture, corner.x(), corner.y()), Frame);
  }
}

// An easing curve leaves the diagonal: at parameter 1 ease in reaches 0.75
// at half time (row 20) and ease out 0.25 (row 59); both start at the
// bottom.
TEST(KEasingPreview, EasingBendsTheCurveAwayFromTheDiagonal) {
  OMBRISK_NEED_DISPLAY();
  auto window = ShowControlWindow();
  auto* preview = new KEasingPreview(window.get());
  const int diagonal = 78 / 2 + 1;
  preview->SetCurve(1, 1, 0, 0);
  QImage picture = preview->PaintPicture(1);
  EXPECT_NEAR(CurveRowAt(picture, 75), 20, 1);
  EXPECT_LT(CurveRowAt(picture, 75), diagonal);
  EXPECT_GE(CurveRowAt(picture, 1), 75);
  preview->SetCurve(2, 1, 0, 0);
  picture = preview->PaintPicture(1);
  EXPECT_NEAR(CurveRowAt(picture, 75), 59, 1);
  EXPECT_GE(CurveRowAt(picture, 1), 76);
  EXPECT_EQ(preview->Type(), 2);
}

}  // namespace
