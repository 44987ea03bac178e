/*
 * Checks a container that lays its controls side by side and scrolls them by whole controls
 * through a bar at its bottom. The bar's position is the number of controls skipped at the left,
 * and its maximum is the smallest skip after which the rest fit the width, the last control never
 * being skipped. The tests change widths, positions or group box states, then compare the bar's
 * range and position with the left edge of each control. After setting the position from code they
 * call ArrangeControls before reading those edges.
 */
#include "ui/controls/kgroupboxcontainer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <vector>

#include "support/glharness.h"
#include "ui/controls/controlwindow.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/kscrollbar.h"
#include "ui/controls/probecontrol.h"

namespace {

// The window comes first because the container's initialiser uses it. Qt parents own the widgets
// below them, so controls holds plain pointers, and a test that deletes a control has to drop its
// pointer too.
struct Row {
  std::unique_ptr<QWidget> window = ShowWindow(900, 400);
  KGroupBoxContainer* container = new KGroupBoxContainer(window.get());
  std::vector<KControl*> controls;

  Row(int width, const std::vector<int>& widths) {
    container->SetBounds(0, 0, width, 200);
    container->show();
    for (int w : widths) {
      auto* control = new ProbeControl(window.get());
      control->SetBounds(0, 0, w, 50);
      // Qt hides a widget when its parent changes, so show has to come after this. The height of
      // 50 does not last: the row gives its controls its own height.
      control->setParent(container);
      control->show();
      EXPECT_TRUE(container->AddControl(control));
      controls.push_back(control);
    }
    QApplication::processEvents();
  }
  std::vector<int> Lefts() const {
    std::vector<int> lefts;
    for (const KControl* control : controls) {
      lefts.push_back(control->Left());
    }
    return lefts;
  }
  // Arranges at once, so that Lefts can be read right after without processing events.
  void Scroll(int pos) {
    container->ScrollBar()->SetPos(pos);
    container->ArrangeControls();
  }
};

TEST(KGroupBoxContainer, ScrollRangeAndPlacesAtBothEnds) {
  OMBRISK_NEED_DISPLAY();
  struct Case {
    int width;
    std::vector<int> widths;
    int max;  // 0: the bar is hidden
    std::vector<int> atStart;
    std::vector<int> atEnd;
  };
  // In the last case skipping 7 controls leaves 300 pixels, too wide for 250, and skipping 8
  // leaves 200, so the maximum is 8. A skipped control is put at minus its own width, however many
  // are skipped, which is why -100 repeats in atEnd.
  const std::vector<Case> cases = {
      {450, {200, 200, 200}, 1, {0, 200, 400}, {-200, 0, 200}},
      // One control wider than the row: the last one is never counted.
      {100, {300}, 0, {0}, {0}},
      {450, {100, 20, 100}, 0, {0, 100, 120}, {0, 100, 120}},
      {300, {100, 100, 100, 100, 100}, 2, {0, 100, 200, 300, 400}, {-100, -100, 0, 100, 200}},
      {250,
       {100, 100, 100, 100, 100, 100, 100, 100, 100, 100},
       8,
       {0, 100, 200, 300, 400, 500, 600, 700, 800, 900},
       {-100, -100, -100, -100, -100, -100, -100, -100, 0, 100}},
  };
  for (const Case& c : cases) {
    Row row(c.width, c.widths);
    KScrollBar* bar = row.container->ScrollBar();
    const std::string name = std::to_string(c.width) + " / " + std::to_string(c.widths.size());
    EXPECT_EQ(bar->Max(), c.max) << name;
    EXPECT_EQ(bar->isHidden(), c.max == 0) << name;
    EXPECT_EQ(bar->Pos(), 0) << name;
    EXPECT_EQ(row.Lefts(), c.atStart) << name;
    // A visible bar takes its height away from the controls; a hidden one leaves them all 200.
    const int height = c.max == 0 ? 200 : 200 - bar->Height();
    for (const KControl* control : row.controls) {
      EXPECT_EQ(control->Top(), 0) << name;
      EXPECT_EQ(control->Height(), height) << name;
    }
    if (c.max != 0) {
      EXPECT_EQ(bar->Width(), c.width) << name;
      EXPECT_EQ(bar->Top(), 200 - bar->Height()) << name;
    }
    row.Scroll(c.max);
    EXPECT_EQ(row.Lefts(), c.atEnd) << name;
  }
}

TEST(KGroupBoxContainer, ResizingMovesTheRangeAndClampsThePosition) {
  OMBRISK_NEED_DISPLAY();
  Row row(300, {200, 200, 200});
  KScrollBar* bar = row.container->ScrollBar();
  // Skipping one control leaves 400 for a width of 300, skipping two leaves 200.
  EXPECT_EQ(bar->Max(), 2);
  row.Scroll(2);
  EXPECT_EQ(row.Lefts(), (std::vector<int>{-200, -200, 0}));
  // The bar's arrow scrolls the row through its change.
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(3, bar->Height() / 2));
  EXPECT_EQ(bar->Pos(), 1);
  EXPECT_EQ(row.Lefts(), (std::vector<int>{-200, 0, 200}));
  row.Scroll(2);
  // At 450 two controls fit, so one skip is enough and position 2 is pulled back to 1.
  row.container->SetWidth(450);
  EXPECT_EQ(bar->Max(), 1);
  EXPECT_EQ(bar->Pos(), 1);
  EXPECT_EQ(row.Lefts(), (std::vector<int>{-200, 0, 200}));
  row.container->SetWidth(700);
  EXPECT_TRUE(bar->isHidden());
  EXPECT_EQ(bar->Pos(), 0);
  EXPECT_EQ(row.Lefts(), (std::vector<int>{0, 200, 400}));
  EXPECT_EQ(row.controls[0]->Height(), 200);
  // A control freed by its owner leaves the row.
  delete row.controls[1];
  // Lefts would read the deleted control through this pointer. Two controls of 200 remain, so a
  // width of 300 needs one skip.
  row.controls.erase(row.controls.begin() + 1);
  row.container->SetWidth(300);
  EXPECT_EQ(bar->Max(), 1);
  EXPECT_EQ(row.Lefts(), (std::vector<int>{0, 200}));
  // Null counts as success but adds nothing to the row.
  EXPECT_TRUE(row.container->AddControl(nullptr));
  EXPECT_EQ(row.Lefts(), (std::vector<int>{0, 200}));
}

TEST(KGroupBoxContainer, ShowControlScrollsItIntoView) {
  OMBRISK_NEED_DISPLAY();
  Row row(450, {200, 200, 200, 200, 200});
  KScrollBar* bar = row.container->ScrollBar();
  ASSERT_EQ(bar->Max(), 3);
  // Partly cut at the right edge: it becomes the right-most whole control.
  row.container->ShowControl(row.controls[2]);
  // At position 0 the third control spans 400 to 600 in a width of 450. One skip brings it to 200
  // to 400, and the scrolling stops there.
  EXPECT_EQ(bar->Pos(), 1);
  EXPECT_EQ(row.Lefts(), (std::vector<int>{-200, 0, 200, 400, 600}));
  row.container->ShowControl(row.controls[4]);
  EXPECT_EQ(bar->Pos(), 3);
  EXPECT_EQ(row.Lefts(), (std::vector<int>{-200, -200, -200, 0, 200}));
  // Fully in view, not in the row, or null: nothing.
  row.container->ShowControl(row.controls[3]);
  // A child of the container that was never given to AddControl, so it is no member of the row.
  // Declared after row, it is destroyed first and leaves its parent before the container goes.
  ProbeControl stranger(row.container);
  row.container->ShowControl(&stranger);
  row.container->ShowControl(nullptr);
  EXPECT_EQ(bar->Pos(), 3);
  EXPECT_EQ(row.Lefts(), (std::vector<int>{-200, -200, -200, 0, 200}));
}

TEST(KGroupBoxContainer, GroupBoxesJoinAndReopenIntoView) {
  OMBRISK_NEED_DISPLAY();
  auto window = ShowWindow(900, 400);
  auto* container = new KGroupBoxContainer(window.get());
  container->SetBounds(0, 0, 450, 200);
  container->show();
  std::vector<KGroupBox*> boxes;
  for (int i = 0; i < 4; ++i) {
    auto* box = new KGroupBox(container);  // joins the row by itself
    box->show();
    // The width is set after the box has joined, so the row has to follow later size changes: 800
    // in all, and two skips leave 400.
    box->SetWidth(200);
    boxes.push_back(box);
  }
  QApplication::processEvents();
  KScrollBar* bar = container->ScrollBar();
  EXPECT_EQ(bar->Max(), 2);
  auto lefts = [&] {
    std::vector<int> l;
    for (const KGroupBox* box : boxes) {
      l.push_back(box->Left());
    }
    return l;
  };
  EXPECT_EQ(lefts(), (std::vector<int>{0, 200, 400, 600}));
  EXPECT_EQ(boxes[0]->Height(), 200 - bar->Height());
  // Collapsed from code, the last one counts with its 20 pixels.
  boxes[3]->SetExpanded(false);
  EXPECT_EQ(boxes[3]->Width(), 20);
  // Now 620 in all, and one skip leaves 420, which fits 450.
  EXPECT_EQ(bar->Max(), 1);
  bar->SetPos(1);
  container->ArrangeControls();
  EXPECT_EQ(lefts(), (std::vector<int>{-200, 0, 200, 400}));
  // Reopened by a click on its glyph, it is scrolled fully into view.
  int changes = 0;
  boxes[3]->OnChange = [&](KControl*) { ++changes; };
  ClickFromTo(boxes[3], QPoint(5, 15), QPoint(5, 15));
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(boxes[3]->Expanded());
  EXPECT_EQ(bar->Max(), 2);
  // At position 1 the reopened box would span 400 to 600; at 2 it ends at 400, inside the 450.
  EXPECT_EQ(bar->Pos(), 2);
  EXPECT_EQ(lefts(), (std::vector<int>{-200, -200, 0, 200}));
  // Collapsing the first one by a click arranges the row again.
  bar->SetPos(0);
  // At position 2 the first box stood at -200, outside the container; it has to be back in view
  // before it is clicked.
  container->ArrangeControls();
  QApplication::processEvents();
  boxes[0]->PaintPicture(1);
  const KRect handle = boxes[0]->CaptionArea();
  // Taken from the caption area itself, so the click follows wherever the box puts its handle.
  const QPoint on(handle.Left + 2, handle.Top + handle.Height() / 2);
  ClickFromTo(boxes[0], on, on);
  EXPECT_FALSE(boxes[0]->Expanded());
  EXPECT_EQ(bar->Max(), 2);  // 620, then 600 wider than 450
  EXPECT_EQ(lefts(), (std::vector<int>{0, 20, 220, 420}));
}

}  // namespace
