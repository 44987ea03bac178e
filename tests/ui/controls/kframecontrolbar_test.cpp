#include "ui/controls/kframecontrolbar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <memory>

#include "platform/kcanvas.h"
#include "support/glharness.h"
#include "ui/controls/controlwindow.h"
#include "ui/controls/kscrollbar.h"

namespace {

// Counts its paints.
class CountingBar : public KFrameControlBar {
 public:
  using KFrameControlBar::KFrameControlBar;
  int paints = 0;

 protected:
  void Paint(KCanvas& canvas) override {
    ++paints;
    KFrameControlBar::Paint(canvas);
  }
};

struct Ruler {
  std::unique_ptr<QWidget> window = ShowWindow(500, 100);
  CountingBar* bar = new CountingBar(window.get());
  int changes = 0;

  explicit Ruler(int width = 402) {
    bar->SetBounds(0, 0, width, 36);
    bar->OnChange = [this](KControl* sender) {
      EXPECT_EQ(sender, bar);
      ++changes;
    };
    QApplication::processEvents();
  }
  std::pair<int, int> Visible() const {
    int first = 0;
    int last = 0;
    bar->VisibleFrames(&first, &last);
    return {first, last};
  }
  void ClickAt(int x) {
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(x, 5));
    QApplication::processEvents();
  }
};

TEST(KFrameControlBar, VisibleFramesFollowTheCurrentFrame) {
  OMBRISK_NEED_DISPLAY();
  struct Case {
    int width;
    int max;
    int pos;
    std::pair<int, int> visible;
  };
  const std::vector<Case> cases = {
      {402, 100, 1, {1, 40}},   {402, 100, 20, {1, 40}},   {402, 100, 21, {2, 41}},
      {402, 100, 30, {11, 50}}, {402, 100, 95, {61, 100}}, {402, 25, 20, {1, 40}},
      {11, 100, 50, {51, 50}},  // no cell fits
  };
  for (const Case& c : cases) {
    Ruler ruler(c.width);
    ruler.bar->SetMax(c.max);
    ruler.bar->SetPos(c.pos);
    EXPECT_EQ(ruler.Visible(), c.visible) << c.width << " " << c.max << " " << c.pos;
  }
  EXPECT_EQ(Ruler().bar->Max(), 100);
  EXPECT_EQ(Ruler().bar->Pos(), 1);
  EXPECT_EQ(Ruler().bar->Height(), 36);
}

TEST(KFrameControlBar, ClicksAndChanges) {
  OMBRISK_NEED_DISPLAY();
  struct Case {
    int pos;
    int x;
    int frame;
    int changes;
  };
  const std::vector<Case> cases = {
      {30, 1, 11, 1}, {30, 10, 11, 1},  {30, 11, 12, 1},
      {30, 0, 11, 1}, {12, 111, 12, 0},  // the current frame again
      {12, 0, 1, 1},
  };
  for (const Case& c : cases) {
    Ruler ruler;
    ruler.bar->SetPos(c.pos);
    ruler.ClickAt(c.x);
    EXPECT_EQ(ruler.bar->Pos(), c.frame) << c.pos << " " << c.x;
    EXPECT_EQ(ruler.changes, c.changes) << c.pos << " " << c.x;
  }
  Ruler ruler;
  ruler.bar->SetMax(25);
  ruler.bar->SetPos(40);  // clamped, without a change
  EXPECT_EQ(ruler.bar->Pos(), 25);
  EXPECT_EQ(ruler.changes, 0);
  // Right of the last frame: a change every time, even on the last frame.
  ruler.ClickAt(300);
  EXPECT_EQ(ruler.bar->Pos(), 25);
  EXPECT_EQ(ruler.changes, 1);
  ruler.bar->SetPos(3);
  ruler.ClickAt(300);
  ruler.ClickAt(300);
  EXPECT_EQ(ruler.bar->Pos(), 25);
  EXPECT_EQ(ruler.changes, 3);
  // Lowering Max below the current frame moves it there with a change.
  ruler.bar->SetMax(10);
  EXPECT_EQ(ruler.bar->Pos(), 10);
  EXPECT_EQ(ruler.changes, 4);
  // The right button does nothing.
  QTest::mouseClick(ruler.bar, Qt::RightButton, Qt::NoModifier, QPoint(31, 5));
  EXPECT_EQ(ruler.bar->Pos(), 10);
  EXPECT_EQ(ruler.changes, 4);
}

// A change asks for one paint, which the next turn of the event loop
// makes; inside a batch nothing is asked for until it ends.
TEST(KFrameControlBar, AKeyBatchRepaintsOnce) {
  OMBRISK_NEED_DISPLAY();
  Ruler ruler;
  ruler.bar->paints = 0;
  ruler.bar->AddKey(3);
  QApplication::processEvents();
  EXPECT_EQ(ruler.bar->paints, 1);
  ruler.bar->paints = 0;
  ruler.bar->BeginUpdate();
  ruler.bar->ClearKeys();
  for (int i = 1; i <= 20; ++i) {
    ruler.bar->AddKey(i);
    QApplication::processEvents();
  }
  ruler.bar->AddOtherKey(5);
  QApplication::processEvents();
  EXPECT_EQ(ruler.bar->paints, 0);
  ruler.bar->EndUpdate();
  QApplication::processEvents();
  EXPECT_EQ(ruler.bar->paints, 1);
}

TEST(KFrameControlBar, PaintsMarksCurrentFrameAndTicks) {
  OMBRISK_NEED_DISPLAY();
  Ruler ruler;
  ruler.bar->SetMax(25);
  ruler.bar->SetPos(7);
  ruler.bar->BeginUpdate();
  ruler.bar->AddKey(3);
  ruler.bar->AddOtherKey(4);
  ruler.bar->AddKey(5);
  ruler.bar->AddOtherKey(5);
  ruler.bar->AddKey(90);  // outside the range: ignored
  ruler.bar->EndUpdate();
  const QImage picture = ruler.bar->PaintPicture(1).copy();
  const QString folder = QString(OMBRISK_SOURCE_DIR) + "/build/artifacts";
  ASSERT_TRUE(QDir().mkpath(folder));
  EXPECT_TRUE(picture.scaled(picture.width() * 3, picture.height() * 3)
                  .save(folder + "/ui_framecontrolbar.png", "PNG"));
  const int b = 36 - ruler.bar->ScrollBar()->Height();
  auto cell = [](int frame) { return 1 + 10 * (frame - 1); };
  EXPECT_EQ(PixelAt(picture, 0, 2), 0x666666u);    // the border
  EXPECT_EQ(PixelAt(picture, 150, 2), 0x8D8D8Du);  // the ruler
  EXPECT_EQ(PixelAt(picture, cell(3) + 2, b - 12), 0x00C0FFu);
  EXPECT_EQ(PixelAt(picture, cell(3), b - 12), 0x000000u);  // its outline
  EXPECT_EQ(PixelAt(picture, cell(4) + 2, b - 12), 0xD09284u);
  EXPECT_EQ(PixelAt(picture, cell(5) + 2, b - 12), 0x00C0FFu);  // both: top orange
  EXPECT_EQ(PixelAt(picture, cell(5) + 2, b - 4), 0xD09284u);   // bottom blue
  EXPECT_EQ(PixelAt(picture, cell(7), b - 12), 0xFFFFFFu);      // the current frame
  EXPECT_EQ(PixelAt(picture, cell(6) + 5, b - 7), 0x8D8D8Du);   // a short tick
  EXPECT_EQ(PixelAt(picture, cell(6) + 5, b - 5), 0x666666u);
  EXPECT_EQ(PixelAt(picture, cell(10) + 5, b - 9), 0x666666u);  // a long tick
  EXPECT_EQ(PixelAt(picture, cell(3) + 5, b - 5), 0x666666u);   // the tick over a mark
  // Past Max the ruler stays empty.
  for (int x = cell(26); x < 400; x += 3) {
    EXPECT_EQ(PixelAt(picture, x, b - 5), 0x8D8D8Du) << x;
  }
  // The numbers of frames 1, 10 and 20: dark pixels above the cells.
  auto hasText = [&](int frame) {
    for (int y = b - 19; y < b - 14; ++y) {  // below the border
      for (int x = cell(frame); x < cell(frame) + 10; ++x) {
        if (PixelAt(picture, x, y) != 0x8D8D8Du) {
          return true;
        }
      }
    }
    return false;
  };
  EXPECT_TRUE(hasText(1));
  EXPECT_TRUE(hasText(10));
  EXPECT_TRUE(hasText(20));
  EXPECT_FALSE(hasText(15));
}

}  // namespace
