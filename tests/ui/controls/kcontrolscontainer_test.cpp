/*
 * Checks how a container lays its controls out in rows, scrolls them by whole rows and takes
 * ownership of them. Flow builds a shown window with a container and plain controls of given
 * sizes, and Places reads their positions back in insertion order. The table test compares these
 * with worked positions and the bar's range, while the others cover growing the window and
 * deleting the container.
 */
#include "ui/controls/kcontrolscontainer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <memory>

#include "platform/kcanvas.h"
#include "support/glharness.h"
#include "ui/controls/controlwindow.h"
#include "ui/controls/kscrollbar.h"

namespace {

// The window owns the container as its Qt parent, so the raw pointers here are valid only as long
// as the window lives.
struct Flow {
  std::unique_ptr<QWidget> window;
  KControlsContainer* container;
  std::vector<KControl*> controls;

  Flow(int width, int height, std::vector<QSize> sizes) : window(ShowWindow(width, height)) {
    container = new KControlsContainer(window.get());
    container->SetTopOffset(5);
    container->SetWidthOffset(5);
    for (const QSize& size : sizes) {
      auto* control = new KControl(container);
      // The size is set before the control is handed over, since nothing in this constructor
      // arranges the controls afterwards.
      control->SetBounds(0, 0, size.width(), size.height());
      container->AddControl(control);
      controls.push_back(control);
    }
  }
  std::vector<QPoint> Places() const {
    std::vector<QPoint> places;
    for (const KControl* control : controls) {
      places.emplace_back(control->Left(), control->Top());
    }
    return places;
  }
};

using Places = std::vector<QPoint>;

TEST(KControlsContainer, FlowTable) {
  OMBRISK_NEED_DISPLAY();
  const std::vector<QSize> four(4, QSize(50, 20));
  struct Case {
    const char* name;
    int height;
    std::vector<QSize> sizes;
    int pos;  // the scroll position set before arranging again, -1 none
    Places places;
    // Counts the rows whose bottom lies below the container: at height 20 the rows end at 25 and
    // 50, so 2; at height 40 only the second does, so 1.
    int max;
  };
  const std::vector<Case> cases = {
      // The row is 200 - 16 = 184 wide, shown bar or not: the fourth control
      // would end at 170 + 50 + 5 = 225.
      {"all rows fit", 300, four, -1, {{5, 5}, {60, 5}, {115, 5}, {5, 30}}, 0},
      {"the second row passes the bottom", 40, four, -1, {{5, 5}, {60, 5}, {115, 5}, {5, 30}}, 1},
      {"scrolled to the second row", 40, four, 1, {{5, -20}, {60, -20}, {115, -20}, {5, 5}}, 1},
      {"every row passes the bottom", 20, four, -1, {{5, 5}, {60, 5}, {115, 5}, {5, 30}}, 2},
      {"the position past the last row shows the first",
       20,
       four,
       2,
       {{5, 5}, {60, 5}, {115, 5}, {5, 30}},
       2},
      {"a control wider than the row opens a row of its own",
       300,
       {QSize(300, 20), QSize(50, 20)},
       -1,
       {{5, 5}, {5, 30}},
       0},
      {"rows as high as their highest control",
       300,
       {QSize(50, 40), QSize(50, 20), QSize(100, 20), QSize(50, 20)},
       -1,
       {{5, 5}, {60, 5}, {5, 50}, {110, 50}},
       0},
  };
  for (const Case& c : cases) {
    Flow flow(200, c.height, c.sizes);
    if (c.pos >= 0) {
      flow.container->ScrollBar()->SetPos(c.pos);
      flow.container->ArrangeControls();
    }
    EXPECT_EQ(flow.Places(), c.places) << c.name;
    EXPECT_EQ(flow.container->ScrollBar()->Max(), c.max) << c.name;
    // isHidden tells the bar's own state, whatever its parents' visibility.
    EXPECT_EQ(!flow.container->ScrollBar()->isHidden(), c.max != 0) << c.name;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      EXPECT_EQ(flow.controls[i]->size(), c.sizes[i]) << c.name << " never resized";
    }
  }
}

TEST(KControlsContainer, GrowingLowersTheRangeAndRearrangesAtTheClampedPosition) {
  OMBRISK_NEED_DISPLAY();
  Flow flow(200, 40, std::vector<QSize>(4, QSize(50, 20)));
  KScrollBar* bar = flow.container->ScrollBar();
  bar->SetPos(1);
  flow.container->ArrangeControls();
  // Proves the container really is scrolled first; otherwise the checks after growing could pass
  // without any clamping.
  ASSERT_EQ(flow.controls[3]->Top(), 5);
  flow.window->resize(200, 300);
  QApplication::processEvents();
  EXPECT_EQ(flow.container->Height(), 300);
  EXPECT_EQ(bar->Max(), 0);
  EXPECT_EQ(bar->Pos(), 0);
  EXPECT_TRUE(bar->isHidden());
  EXPECT_EQ(flow.Places(), (Places{{5, 5}, {60, 5}, {115, 5}, {5, 30}}));
  // With the bar hidden the background spans the whole width.
  flow.container->SetColor(0x123456);
  // Column 199 lies in the 16 pixels the bar would cover, and row 100 is below the last control,
  // which ends at 50.
  const QImage& picture = flow.container->PaintPicture(1);
  EXPECT_EQ(KCanvas::FromRgb(picture.pixel(199, 100)), 0x123456u);
}

TEST(KControlsContainer, OwnsTheControlsHandedToIt) {
  OMBRISK_NEED_DISPLAY();
  auto window = ShowWindow(200, 200);
  auto* container = new KControlsContainer(window.get());
  // Its parent is the window, which outlives the container here, so only the handover by
  // AddControl can explain its deletion. QPointer turns null when its object is destroyed.
  QPointer<KControl> control = new KControl(window.get());  // owned elsewhere
  container->AddControl(control);
  delete container;
  EXPECT_TRUE(control.isNull());
}

}  // namespace
