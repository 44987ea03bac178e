/*
 * Drives a KScrollBar in a shown window with synthetic press, release, move and wheel events, then
 * compares its position, thumb geometry, hover flags and painted pixels with worked values.
 * ScrollBarFixture builds the bar, sets its kind before its bounds and counts OnChange calls; the
 * tests zero that count where they need a fresh start. Where a test changes the range and then
 * needs the thumb, it calls PaintPicture before reading ThumbRect or pressing at a thumb position.
 * Auto-repeat is advanced by calling RepeatStep directly, so nothing waits on a timer.
 */
#include "ui/controls/kscrollbar.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <vector>

#include "support/glharness.h"
#include "ui/controls/controlwindow.h"
#include "ui/controls/kpictures.h"

namespace {

// The window is declared first because the bar's initialiser uses it as parent, and as a Qt parent
// it also deletes the bar. OnChange captures this, so a fixture has to stay where it was
// constructed.
struct ScrollBarFixture {
  std::unique_ptr<QWidget> window = ShowControlWindow();
  KScrollBar* bar = new KScrollBar(window.get());
  int changes = 0;
  ScrollBarFixture(KScrollBarKind kind, int length) {
    bar->SetKind(kind);
    if (kind == KScrollBarKind::Vertical) {
      bar->SetBounds(10, 10, 16, length);
    } else {
      bar->SetBounds(10, 10, length, 16);
    }
    // Connected after the kind and bounds are set, so the counter starts with the actions of the
    // test itself.
    bar->OnChange = [this](KControl*) { ++changes; };
    bar->PaintPicture(1);
  }
  void Press(QPoint p) { QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, p); }
  void Release(QPoint p) { QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, p); }
  // Straight to the bar, not through the display's pointer.
  void Move(QPoint p) {
    // A move has no button of its own; the held buttons come from the application's state.
    QMouseEvent event(QEvent::MouseMove, QPointF(p), bar->mapToGlobal(QPointF(p)), Qt::NoButton,
                      QGuiApplication::mouseButtons(), Qt::NoModifier);
    QApplication::sendEvent(bar, &event);
  }
};

// The expected values fit together as follows: the track is the length less two arrows of 15,
// pixels per unit is (track - thumb) / (max - min), and the thumb starts at 15 plus the truncated
// product of that and pos - min. For 0..1000 at 500 this is 151 / 1000 = 0.151, then 75.5 cut to
// 75, so the start is 90. The page steps match a fiftieth of the range rounded down, but at least
// 5: 9999 gives 199, 99 gives 5.
TEST(KScrollBar, ThumbAndPageStepOverRangesAndLengths) {
  OMBRISK_NEED_DISPLAY();
  struct Case {
    KScrollBarKind kind;
    int length;  // of the whole bar
    int min, max, pos;
    int thumbStart, thumbLength;
    double pixelsPerUnit;
    int pageStep;
  };
  // The arrows are 15 long: a bar of 230 has a track of 200 from 15 on.
  const std::vector<Case> cases = {
      {KScrollBarKind::Vertical, 230, 1, 100, 1, 15, 100, 100.0 / 99, 5},
      {KScrollBarKind::Vertical, 230, 1, 100, 100, 115, 100, 100.0 / 99, 5},
      {KScrollBarKind::Vertical, 230, 5, 5, 5, 15, 200, 0, 5},  // one position fills it
      {KScrollBarKind::Vertical, 230, 0, 9999, 0, 15, 20, 180.0 / 9999, 199},
      {KScrollBarKind::Vertical, 230, 0, 1000, 500,
       15 + static_cast<int>(500 * (200.0 - 49) / 1000), 49, (200.0 - 49) / 1000, 20},
      {KScrollBarKind::Horizontal, 230, 1, 100, 50, 15 + static_cast<int>(49 * 100.0 / 99), 100,
       100.0 / 99, 5},
      // A track of 20 or less: the thumb keeps its 20 pixels.
      {KScrollBarKind::Vertical, 50, 0, 10, 0, 15, 20, 0, 5},
      {KScrollBarKind::Vertical, 40, 0, 10, 0, 15, 20, -10.0 / 10, 5},
  };
  for (const Case& c : cases) {
    ScrollBarFixture f(c.kind, c.length);
    f.bar->SetMin(c.min);
    f.bar->SetMax(c.max);
    // Pos comes last because it is clamped to the range in force: 500 set before Max became 1000
    // would end at the initial maximum of 100.
    f.bar->SetPos(c.pos);
    f.bar->PaintPicture(1);
    const KRect& thumb = f.bar->ThumbRect();
    const bool vertical = c.kind == KScrollBarKind::Vertical;
    const std::string name = std::to_string(c.min) + ".." + std::to_string(c.max) + " at " +
                             std::to_string(c.pos) + " over " + std::to_string(c.length);
    EXPECT_EQ(vertical ? thumb.Top : thumb.Left, c.thumbStart) << name;
    EXPECT_EQ(vertical ? thumb.Height() : thumb.Width(), c.thumbLength) << name;
    EXPECT_DOUBLE_EQ(f.bar->PixelsPerUnit(), c.pixelsPerUnit) << name;
    EXPECT_EQ(f.bar->PageStep(), c.pageStep) << name;
  }
}

TEST(KScrollBar, RangeSettersClampAndNotifyOnlyWhenPosMoved) {
  OMBRISK_NEED_DISPLAY();
  ScrollBarFixture f(KScrollBarKind::Vertical, 100);
  // A new bar runs from 1 to 100, which is where the two clamped results come from.
  f.bar->SetPos(500);
  EXPECT_EQ(f.bar->Pos(), 100);
  f.bar->SetPos(-3);
  EXPECT_EQ(f.bar->Pos(), 1);
  EXPECT_EQ(f.changes, 0);  // setting Pos never notifies
  f.bar->SetPos(50);
  // 50 still lies within 1..60, so the position stays and no change is reported; lowering Max to
  // 20 next does push it.
  f.bar->SetMax(60);
  EXPECT_EQ(f.changes, 0);
  f.bar->SetMax(20);
  EXPECT_EQ(f.bar->Pos(), 20);
  EXPECT_EQ(f.changes, 1);
  f.bar->SetMax(-5);  // below Min
  EXPECT_EQ(f.bar->Max(), 1);
  EXPECT_EQ(f.bar->Pos(), 1);
  EXPECT_EQ(f.changes, 2);
  // Both Max and Pos go from 1 to 30 here, yet the handler runs once for the whole call.
  f.bar->SetMin(30);  // above Max raises it
  EXPECT_EQ(f.bar->Max(), 30);
  EXPECT_EQ(f.bar->Pos(), 30);
  EXPECT_EQ(f.changes, 3);
}

TEST(KScrollBar, ArrowsStepRepeatFasterAndNotifyAtTheEnds) {
  OMBRISK_NEED_DISPLAY();
  ScrollBarFixture f(KScrollBarKind::Vertical, 230);
  // On a bar of 230 the arrows cover 0..14 and 215..229, so 225 and 5 fall inside them.
  const QPoint increment(8, 225);
  const QPoint decrement(8, 5);
  f.Press(increment);
  EXPECT_EQ(f.bar->Pos(), 2);
  EXPECT_TRUE(f.bar->IncrementPressed());
  EXPECT_TRUE(f.bar->Repeating());
  std::vector<int> intervals{f.bar->RepeatInterval()};
  for (int i = 0; i < 6; ++i) {
    f.bar->RepeatStep();
    intervals.push_back(f.bar->RepeatInterval());
  }
  // The press starts at 500 and each repeat halves the interval, rounding down, with a floor of
  // 50: 125 gives 62, and 62 would give 31 but stops at 50.
  EXPECT_EQ(intervals, (std::vector<int>{500, 250, 125, 62, 50, 50, 50}));
  // The press moved from 1 to 2 and the six repeats added one each.
  EXPECT_EQ(f.bar->Pos(), 8);
  f.Release(QPoint(200, 300));  // anywhere
  EXPECT_FALSE(f.bar->Repeating());
  EXPECT_FALSE(f.bar->IncrementPressed());
  // The decrement arrow's repeat goes down and starts at 500 again.
  f.Press(decrement);
  EXPECT_EQ(f.bar->RepeatInterval(), 500);
  f.bar->RepeatStep();
  // From 8, the press goes to 7 and the single repeat to 6.
  EXPECT_EQ(f.bar->Pos(), 6);
  f.Release(decrement);
  // At the end an arrow notifies without moving.
  f.bar->SetPos(1);
  f.changes = 0;
  f.Press(decrement);
  f.Release(decrement);
  EXPECT_EQ(f.bar->Pos(), 1);
  EXPECT_EQ(f.changes, 1);
  // Right-button presses do nothing.
  QTest::mousePress(f.bar, Qt::RightButton, Qt::NoModifier, increment);
  QTest::mouseRelease(f.bar, Qt::RightButton, Qt::NoModifier, increment);
  EXPECT_EQ(f.bar->Pos(), 1);
  EXPECT_EQ(f.changes, 1);
}

TEST(KScrollBar, TrackPagesAndThumbDrags) {
  OMBRISK_NEED_DISPLAY();
  ScrollBarFixture f(KScrollBarKind::Vertical, 230);
  f.bar->SetMin(0);
  f.bar->SetMax(1000);
  f.bar->SetPos(0);
  f.bar->PaintPicture(1);
  // Thumb 49 long at 15: below it the track pages down by 20.
  f.Press(QPoint(8, 150));
  f.Release(QPoint(8, 150));
  EXPECT_EQ(f.bar->Pos(), 20);
  EXPECT_FALSE(f.bar->Repeating());
  // Repainted so that the thumb takes its new place: 20 units at 0.151 are 3 whole pixels, so it
  // starts at 18, and a press at 16 hits the track before it and pages back by 20.
  f.bar->PaintPicture(1);
  f.Press(QPoint(8, 16));
  f.Release(QPoint(8, 16));
  EXPECT_EQ(f.bar->Pos(), 0);
  // A drag moves by whole units of the movement.
  f.bar->PaintPicture(1);
  f.changes = 0;
  f.Press(QPoint(8, 30));
  EXPECT_TRUE(f.bar->Dragging());
  f.Move(QPoint(8, 45));  // 15 pixels at 0.151 a unit
  // 15 / 0.151 is 99.3, cut to 99. The single move makes a single notification; press and release
  // add none.
  EXPECT_EQ(f.bar->Pos(), static_cast<int>(15 / f.bar->PixelsPerUnit()));
  f.Release(QPoint(8, 45));
  EXPECT_FALSE(f.bar->Dragging());
  EXPECT_EQ(f.changes, 1);
}

TEST(KScrollBar, ShortTrackAndSingleValueAreSafeToDrag) {
  OMBRISK_NEED_DISPLAY();
  struct Case {
    int length;
    int min, max;
  };
  // Tracks of 10, 20 and 5 pixels over ranges, and a one-value range.
  for (const Case& c : std::vector<Case>{{40, 0, 10}, {50, 0, 10}, {35, 0, 100000}, {230, 7, 7}}) {
    ScrollBarFixture f(KScrollBarKind::Vertical, c.length);
    f.bar->SetMin(c.min);
    f.bar->SetMax(c.max);
    f.bar->SetPos(c.min);
    f.bar->PaintPicture(1);
    // The thumb keeps 20 pixels even on a shorter track, so the ratio is 0 or negative: a track of
    // 10 gives (10 - 20) / 10 = -1. A drag that divided by it would fail or run backwards, so the
    // position must not move at all.
    EXPECT_LE(f.bar->PixelsPerUnit(), 0) << c.length;
    const int y = f.bar->ThumbRect().Top + 2;
    f.changes = 0;
    f.Press(QPoint(8, y));
    EXPECT_TRUE(f.bar->Dragging()) << c.length;
    // Small steps both ways, then far past either end; the last value is an absolute coordinate,
    // not an offset from y.
    for (int to : {y + 1, y + 7, y - 3, y + 300, -500}) {
      f.Move(QPoint(8, to));
    }
    f.Release(QPoint(8, y));
    EXPECT_EQ(f.bar->Pos(), c.min) << c.length;
    EXPECT_EQ(f.changes, 0) << c.length;
  }
}

TEST(KScrollBar, WheelMovesByMinusTheNotchesAndHoverFollowsTheParts) {
  OMBRISK_NEED_DISPLAY();
  ScrollBarFixture f(KScrollBarKind::Horizontal, 230);
  f.bar->SetPos(50);
  auto wheel = [&](int delta) {
    // The turn is in the vertical angle delta although the bar is horizontal. 120 is one notch and
    // a forward turn lowers Pos: 240 takes 50 to 48, -360 then gives 51.
    QWheelEvent event(QPointF(100, 8), f.bar->mapToGlobal(QPointF(100, 8)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.bar, &event);
    return event.isAccepted();
  };
  EXPECT_TRUE(wheel(240));
  EXPECT_EQ(f.bar->Pos(), 48);
  wheel(-360);
  EXPECT_EQ(f.bar->Pos(), 51);
  f.changes = 0;
  wheel(-100);  // less than a notch: a change of 0 is asked, nothing fires
  EXPECT_EQ(f.bar->Pos(), 51);
  EXPECT_EQ(f.changes, 0);
  f.bar->SetPos(1);
  wheel(120);  // beyond the end: fires, stays
  EXPECT_EQ(f.bar->Pos(), 1);
  EXPECT_EQ(f.changes, 1);
  f.bar->PaintPicture(1);
  // Hover belongs to one part at a time: moving on to the arrow has to clear the thumb's flag, and
  // leaving the bar clears the arrow's.
  f.Move(QPoint(f.bar->ThumbRect().Left + 5, 8));
  EXPECT_TRUE(f.bar->ThumbHover());
  f.Move(QPoint(225, 8));
  EXPECT_TRUE(f.bar->IncrementHover());
  EXPECT_FALSE(f.bar->ThumbHover());
  f.Move(QPoint(3, 8));
  EXPECT_TRUE(f.bar->DecrementHover());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(f.bar, &leave);
  EXPECT_FALSE(f.bar->DecrementHover());
}

// The parts each state draws, by the colours of the id-coded placeholders.
TEST(KScrollBarPictures, PartsOfEachStateAndTheMarginLeftEmpty) {
  OMBRISK_NEED_DISPLAY();
  // Must be on before the pictures are drawn, so that a pixel's colour tells which picture id was
  // painted there.
  KPictures::SetPlaceholders(true);
  ScrollBarFixture f(KScrollBarKind::Vertical, 230);
  auto color = KPictures::PlaceholderColor;
  QImage picture = f.bar->PaintPicture(1);
  EXPECT_EQ(PixelAt(picture, 8, 3), color(10051));    // decrement arrow
  EXPECT_EQ(PixelAt(picture, 8, 226), color(10054));  // increment arrow
  EXPECT_EQ(PixelAt(picture, 8, 200), color(10050));  // track
  EXPECT_EQ(PixelAt(picture, 8, 15), color(10060));   // thumb's start cap
  EXPECT_EQ(PixelAt(picture, 8, 16), color(10057));   // body
  EXPECT_EQ(PixelAt(picture, 8, 65), color(10066));   // grip at 15 + (100 - 14) / 2
  EXPECT_EQ(PixelAt(picture, 8, 114), color(10063));  // end cap
  // The body at 16 goes through three ids: 10057 at rest, 10058 under the pointer, 10059 while
  // pressed. The arrows below change in the same way.
  f.Move(QPoint(8, 30));
  picture = f.bar->PaintPicture(1);
  EXPECT_EQ(PixelAt(picture, 8, 16), color(10058));
  f.Press(QPoint(8, 30));
  picture = f.bar->PaintPicture(1);
  EXPECT_EQ(PixelAt(picture, 8, 16), color(10059));
  f.Release(QPoint(8, 30));
  f.Move(QPoint(8, 3));
  EXPECT_EQ(PixelAt(f.bar->PaintPicture(1), 8, 3), color(10052));
  f.Press(QPoint(8, 226));
  picture = f.bar->PaintPicture(1);
  EXPECT_EQ(PixelAt(picture, 8, 226), color(10056));
  f.Release(QPoint(8, 226));

  ScrollBarFixture h(KScrollBarKind::Horizontal, 200);
  KMargins margins = h.bar->Margins();
  // The right margin takes 16 of the 200 pixels, so the increment arrow ends at 184 and covers
  // 169..183; x = 170 is just inside it and 184..199 must show the bare background.
  margins.Right = 16;
  h.bar->SetMargins(margins);
  picture = h.bar->PaintPicture(1);
  EXPECT_EQ(PixelAt(picture, 3, 8), color(10031));
  EXPECT_EQ(PixelAt(picture, 170, 8), color(10034));
  for (int x = 184; x < 200; ++x) {
    EXPECT_EQ(PixelAt(picture, x, 8), 0x454545u) << x;
  }
  EXPECT_EQ(h.bar->Height(), 16);
}

}  // namespace
