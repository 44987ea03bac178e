/*
 * Checks where aligned and anchored children of a panel end up, comparing whole rectangles after
 * each change. The fixture shows a window with a 200 x 100 panel in it; one test adds aligned
 * children through Add and reads them back through Layout, the other tries anchored controls one
 * at a time. The tests resize the panel and not the window, so no window manager has a say in the
 * sizes.
 */
#include "platform/kalignment.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "support/glharness.h"
#include "ui/controls/probecontrol.h"

namespace {

struct Child {
  const char* name;
  KAlign align;
  int size;  // the thickness it keeps
};

QString Describe(const QWidget* w) {
  const QRect g = w->geometry();
  return QString("%1 %2,%3 %4x%5")
      .arg(w->objectName())
      .arg(g.x())
      .arg(g.y())
      .arg(g.width())
      .arg(g.height());
}

class KAlignmentLayout : public ::testing::Test {
 protected:
  // Without a test application panel_ stays null, which is why each test starts with the display
  // check before it touches the panel.
  void SetUp() override {
    if (GLTestApplication::Get(nullptr) == nullptr) {
      return;
    }
    window_ = std::make_unique<QWidget>();
    window_->resize(400, 300);
    panel_ = new QWidget(window_.get());
    panel_->setGeometry(0, 0, 200, 100);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get(), kEventMs));
  }
  QWidget* Add(const Child& c) {
    auto* w = new ProbeControl(panel_);
    w->setObjectName(c.name);
    // The size comes before the alignment, which keeps the thickness: a top child of 10 x 10
    // becomes 200 x 10.
    w->resize(c.size, c.size);
    KAlignment::SetAlign(w, c.align);
    return w;
  }
  std::vector<QString> Layout() const {
    std::vector<QString> out;
    for (QObject* o : panel_->children()) {
      if (auto* w = qobject_cast<QWidget*>(o); w != nullptr && !w->isHidden()) {
        out.push_back(Describe(w));
      }
    }
    return out;
  }
  std::unique_ptr<QWidget> window_;
  QWidget* panel_ = nullptr;
};

TEST_F(KAlignmentLayout, EdgesInTheirOrderThenCreationOrderAndClientLast) {
  OMBRISK_NEED_DISPLAY();
  Add({"top1", KAlign::Top, 10});
  Add({"left", KAlign::Left, 20});
  QWidget* client = Add({"client", KAlign::Client, 5});
  Add({"bottom", KAlign::Bottom, 15});
  QWidget* top2 = Add({"top2", KAlign::Top, 5});
  Add({"right", KAlign::Right, 30});
  // Top and bottom take the full width first: 10 + 5 above and 15 below leave 70 of the 100 rows,
  // and the client gets 200 - 20 - 30 = 150 columns.
  EXPECT_EQ(Layout(),
            (std::vector<QString>{"top1 0,0 200x10", "left 0,15 20x70", "client 20,15 150x70",
                                  "bottom 0,85 200x15", "top2 0,10 200x5", "right 170,15 30x70"}));
  // A hidden child takes no room; the parent's resize lays them out again.
  top2->hide();
  panel_->resize(300, 200);
  EXPECT_EQ(Layout(),
            (std::vector<QString>{"top1 0,0 300x10", "left 0,10 20x175", "client 20,10 250x175",
                                  "bottom 0,185 300x15", "right 270,10 30x175"}));
  // Margins count only with AlignWithMargins; a changed thickness realigns.
  KMargins margins{1, 2, 3, 4};
  KAlignment::SetMargins(client, margins);
  EXPECT_EQ(Describe(client), "client 20,10 250x175");
  // The margins take 1 + 3 from the width and 2 + 4 from the height, so 250 x 175 becomes 246 x
  // 169.
  KAlignment::SetAlignWithMargins(client, true);
  EXPECT_EQ(Describe(client), "client 21,12 246x169");
  panel_->findChild<QWidget*>("top1")->resize(300, 30);
  EXPECT_EQ(Describe(client), "client 21,32 246x149");
  // No longer aligned: it stays where it was.
  KAlignment::SetAlign(client, KAlign::None);
  panel_->resize(320, 220);
  EXPECT_EQ(Describe(client), "client 21,32 246x149");
}

TEST_F(KAlignmentLayout, AnchorsKeepTheDistancesWhenTheParentIsResized) {
  OMBRISK_NEED_DISPLAY();
  struct Case {
    int anchors;
    QRect after;  // from (150, 60, 40, 30) in 200 x 100, parent now 300 x 150
  };
  // The control starts 10 from the right and 10 from the bottom. Held on the right only, it goes
  // to 300 - 10 - 40 = 250; held on both sides, it widens to 300 - 150 - 10 = 140; with no anchor
  // it moves by half the growth, 50 across and 25 down.
  const std::vector<Case> cases = {
      {KAlignment::AnchorLeft | KAlignment::AnchorTop, QRect(150, 60, 40, 30)},
      {KAlignment::AnchorRight | KAlignment::AnchorBottom, QRect(250, 110, 40, 30)},
      {KAlignment::AnchorLeft | KAlignment::AnchorRight | KAlignment::AnchorTop,
       QRect(150, 60, 140, 30)},
      {KAlignment::AnchorLeft | KAlignment::AnchorTop | KAlignment::AnchorRight |
           KAlignment::AnchorBottom,
       QRect(150, 60, 140, 80)},
      {0, QRect(200, 85, 40, 30)},
  };
  for (const Case& c : cases) {
    panel_->resize(200, 100);
    auto* control = new ProbeControl(panel_);
    control->SetBounds(150, 60, 40, 30);
    control->SetAnchors(c.anchors);
    panel_->resize(300, 150);
    EXPECT_EQ(control->geometry(), c.after) << c.anchors;
    panel_->resize(200, 100);  // back without drift
    EXPECT_EQ(control->geometry(), QRect(150, 60, 40, 30)) << c.anchors;
    // Moved by hand, it measures its distances anew.
    control->SetBounds(100, 50, 40, 30);
    panel_->resize(300, 150);
    // The new start is 50 further left and 10 higher, and the result must be shifted by just as
    // much.
    EXPECT_EQ(control->geometry().topLeft(), c.after.topLeft() - QPoint(50, 10)) << c.anchors;
    delete control;
  }
}

}  // namespace
