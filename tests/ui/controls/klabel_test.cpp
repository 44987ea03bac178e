/*
 * Checks how a label paints its text and how a splitter resizes the panel beside it. The label
 * tests render to an image and look for the first column or row holding an exact colour, which
 * gives the text's place and whether it is greyed. The splitter tests lay out a panel, the
 * splitter and a client panel in a window, then drag with simulated mouse events or ask Limit
 * directly. The last test reads the splitter's painted colour as the pointer enters, presses and
 * leaves.
 */
#include "ui/controls/klabel.h"

#include <gtest/gtest.h>

#include <QTest>
#include <vector>

#include "platform/kalignment.h"
#include "support/glharness.h"
#include "ui/controls/controlwindow.h"
#include "ui/controls/kpalette.h"
#include "ui/controls/kpictures.h"
#include "ui/controls/ksplitter.h"

namespace {

TEST(KLabel, CentredTextGreyOrDisabled) {
  OMBRISK_NEED_DISPLAY();
  auto window = ShowControlWindow();
  // The window is the label's Qt parent and deletes it, so there is no delete here.
  auto* label = new KLabel(window.get());
  EXPECT_EQ(label->geometry(), QRect(0, 0, 100, 26));
  label->SetCaption("Name");
  label->SetColor(0x202020);
  const QImage picture = label->PaintPicture(1);
  EXPECT_EQ(PixelAt(picture, 0, 0), 0x202020u);
  const int left = LeftColumnOf(picture, KPalette::NormalText);
  int right = -1;
  // Scans from the right edge and stops at the first column with a text pixel, the mirror of the
  // search for left.
  for (int x = picture.width() - 1; x >= 0 && right < 0; --x) {
    for (int y = 0; y < picture.height(); ++y) {
      if (PixelAt(picture, x, y) == KPalette::NormalText) {
        right = x;
        break;
      }
    }
  }
  ASSERT_GE(left, 0);
  // In a label 100 wide the columns run from 0 to 99, so centred text has left + right near 99,
  // for example 35 + 64.
  EXPECT_LE(std::abs((left + right) - 99), 3);  // centred, glyph bearings aside
  label->SetEnabled(false);
  const QImage disabled = label->PaintPicture(1);
  // A result of -1 means the colour is nowhere in the picture: disabled text is drawn wholly in
  // the other colour.
  EXPECT_EQ(TopRowOf(disabled, KPalette::NormalText), -1);
  EXPECT_GE(TopRowOf(disabled, KPalette::DisabledText), 0);
}

// The text at either edge, in its own colour; disabled it greys as before.
TEST(KLabel, AlignedTextInItsOwnColour) {
  OMBRISK_NEED_DISPLAY();
  auto window = ShowControlWindow();
  auto* label = new KLabel(window.get());
  label->SetCaption("Name");
  label->SetFontColor(0x4040FF);
  // Measured rather than fixed, because the width depends on the font. Right-aligned text 30 wide
  // would start at column 70.
  const int textWidth = TextWidthIn(label, "Name");
  struct Case {
    KLabel::Alignment alignment;
    int left;  // of the text's cell
  };
  for (const Case& c :
       {Case{KLabel::Alignment::Left, 0}, Case{KLabel::Alignment::Right, 100 - textWidth}}) {
    label->SetAlignment(c.alignment);
    const QImage picture = label->PaintPicture(1);
    EXPECT_EQ(TopRowOf(picture, KPalette::NormalText), -1);
    const int left = LeftColumnOf(picture, 0x4040FF);
    ASSERT_GE(left, 0);
    EXPECT_LE(std::abs(left - c.left), 2);  // glyph bearings aside
  }
  label->SetEnabled(false);
  const QImage disabled = label->PaintPicture(1);
  EXPECT_EQ(TopRowOf(disabled, 0x4040FF), -1);
  EXPECT_GE(TopRowOf(disabled, KPalette::DisabledText), 0);
}

// A parent with a top panel, a splitter under it and a client panel.
struct SplitFixture {
  std::unique_ptr<QWidget> window = ShowControlWindow(300, 500);
  QWidget* top = new QWidget(window.get());
  KSplitter* splitter = nullptr;
  QWidget* client = new QWidget(window.get());
  // With KAlign::Left the panel named top stands at the left edge, 150 wide, and the splitter is
  // beside it.
  explicit SplitFixture(KAlign align = KAlign::Top) {
    if (align == KAlign::Top) {
      top->resize(300, 150);
    } else {
      top->resize(150, 500);
    }
    KAlignment::SetAlign(top, align);
    top->show();
    splitter = new KSplitter(window.get());
    splitter->SetAlign(align);
    KAlignment::SetAlign(client, KAlign::Client);
    client->show();
    KAlignment::Realign(window.get());
    QApplication::processEvents();
  }
  // Both points are in the splitter's own coordinates, so the target in the parent is the
  // splitter's position plus the point.
  void Drag(QPoint from, QPoint to) {
    QTest::mousePress(splitter, Qt::LeftButton, Qt::NoModifier, from);
    MoveMouse(splitter, to);
    QTest::mouseRelease(splitter, Qt::LeftButton, Qt::NoModifier, to);
  }
};

TEST(KSplitter, DragResizesTheNeighbourWithinTheLimits) {
  OMBRISK_NEED_DISPLAY();
  SplitFixture f;
  EXPECT_EQ(f.splitter->geometry(), QRect(0, 150, 300, 6));
  // Points in the parent, and where the limit puts them.
  struct Case {
    int y, limited;
  };
  // The panel may be no smaller than 100, and 200 must remain beyond it: in a parent 500 high the
  // range is 100 to 300. Limit takes and returns splitter coordinates, hence the - 150; y = 20
  // goes in as -130 and comes back as -50. The x of 7 passes through unchanged.
  for (const Case& c :
       std::vector<Case>{{20, 100}, {100, 100}, {250, 250}, {300, 300}, {480, 300}}) {
    EXPECT_EQ(f.splitter->Limit(QPoint(7, c.y - 150)), QPoint(7, c.limited - 150)) << c.y;
  }
  f.Drag(QPoint(10, 0), QPoint(10, -130));  // to 20 in the parent
  EXPECT_EQ(f.top->height(), 100);
  EXPECT_EQ(f.splitter->Top(), 100);
  // The client starts below the splitter: 100 plus its height of 6.
  EXPECT_EQ(f.client->geometry().top(), 106);
  f.Drag(QPoint(10, 0), QPoint(10, 380));  // to 480
  EXPECT_EQ(f.top->height(), 300);
  // From 300 up by 50 is 250, inside the range, so nothing is clamped.
  f.Drag(QPoint(10, 0), QPoint(10, -50));
  EXPECT_EQ(f.top->height(), 250);
  // In a parent too small for both limits the near one wins.
  f.window->resize(300, 250);
  KAlignment::Realign(f.window.get());
  // The far limit would now be 250 - 200 = 50, below the near limit of 100. Adding Top back turns
  // the result into a parent coordinate.
  EXPECT_EQ(f.splitter->Limit(QPoint(0, 20 - f.splitter->Top())).y() + f.splitter->Top(), 100);
}

TEST(KSplitter, SideBySideLimitsTheHorizontalCoordinate) {
  OMBRISK_NEED_DISPLAY();
  SplitFixture f(KAlign::Left);
  f.window->resize(500, 300);
  KAlignment::Realign(f.window.get());
  EXPECT_EQ(f.splitter->Width(), 6);
  f.Drag(QPoint(0, 10), QPoint(300, 10));  // to 450: at most 500 - 200
  EXPECT_EQ(f.top->width(), 300);
  // The splitter is at 300 after the drag, so -250 means 50 in the parent and is raised to 100.
  // Here y is the coordinate left alone.
  EXPECT_EQ(f.splitter->Limit(QPoint(-250, 40)), QPoint(100 - f.splitter->Left(), 40));
}

TEST(KSplitterPictures, StripOfEachStateStretched) {
  OMBRISK_NEED_DISPLAY();
  KPictures::SetPlaceholders(true);
  // Each picture id has its own placeholder colour, so one pixel tells which picture was painted.
  auto id = KPictures::PlaceholderColor;
  SplitFixture f;
  // Paints afresh on every call, so each check sees the splitter's state at that moment.
  auto at = [&](int x) { return PixelAt(f.splitter->PaintPicture(1), x, 3); };
  EXPECT_EQ(at(0), id(10073));
  // Columns 0 and 299 are the two ends of the strip, so the picture has to fill the full width.
  EXPECT_EQ(at(299), id(10073));
  Enter(f.splitter);
  EXPECT_EQ(at(150), id(10074));
  QTest::mousePress(f.splitter, Qt::LeftButton, Qt::NoModifier, QPoint(5, 2));
  EXPECT_EQ(at(150), id(10075));
  QTest::mouseRelease(f.splitter, Qt::LeftButton, Qt::NoModifier, QPoint(5, 2));
  Leave(f.splitter);
  EXPECT_EQ(at(150), id(10073));
  SplitFixture g(KAlign::Left);
  // The upright splitter uses a different picture at rest, 10070 instead of 10073.
  EXPECT_EQ(PixelAt(g.splitter->PaintPicture(1), 2, 100), id(10070));
}

}  // namespace
