// The containers, pages and the frame bar together as the main window
// uses them, for a person to look at: build/artifacts/ui_containers.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <memory>

#include "support/glharness.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kcontrolscontainer.h"
#include "ui/controls/kframecontrolbar.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/klabel.h"
#include "ui/controls/kpage.h"
#include "ui/controls/kpagecontainer.h"
#include "ui/controls/kroundpagecontainer.h"

namespace {

// One window is filled with a frame bar, nested pages and group boxes, shown, and grabbed into a
// picture file. The checks cover only the exposure, the folder and the saving, so how it looks is
// left to the person. Nothing here deletes the controls; their lifetime hangs on the parent passed
// to each constructor.
TEST(KContainerSheet, WritesThePagesGroupsAndRuler) {
  OMBRISK_NEED_DISPLAY();
  auto window = std::make_unique<QWidget>();
  window->resize(900, 560);
  auto* bar = new KFrameControlBar(window.get());
  bar->SetAlign(KAlign::Bottom);
  bar->SetMax(120);
  bar->SetPos(64);
  bar->BeginUpdate();
  for (int frame : {45, 52, 64, 70}) {
    bar->AddKey(frame);
  }
  // Frame 64 is in both key lists and is also the position, so the sheet shows all three marks
  // falling together.
  for (int frame : {48, 64, 75}) {
    bar->AddOtherKey(frame);
  }
  bar->EndUpdate();
  auto* round = new KRoundPageContainer(window.get());
  auto* outer = new KPage(round, true);
  outer->SetTitle("Create & modify");
  auto* second = new KPage(round, true);
  second->SetTitle("Other");
  auto* pages = new KPageContainer(outer);
  const char* titles[] = {"Geometry", "Surface", "Camera", "Light", "Timeline", "Scene", "Torus"};
  std::vector<KPage*> list;
  for (int i = 0; i < 7; ++i) {
    // Only the last page, index 6, gets false here. The bound must match the seven titles, or the
    // index runs past the array.
    list.push_back(new KPage(pages, i < 6));
    list.back()->SetTitle(titles[i]);
  }
  // Everything built below sits on this page, so it has to be the active one to appear in the
  // picture.
  list[6]->Activate();
  auto* flow = new KControlsContainer(list[6]);
  flow->SetTopOffset(5);
  flow->SetWidthOffset(5);
  flow->SetAlign(KAlign::Top);
  flow->SetHeight(70);
  for (const char* caption : {"Box", "Sphere", "Cylinder", "Cone", "Torus", "Plane", "Text"}) {
    auto* button = new KButton(flow);
    button->SetCaption(caption);
    button->SetWidth(110);
    flow->AddControl(button);
  }
  auto* group = new KGroupBox(list[6]);
  group->SetCaption("Torus");
  group->SetBounds(10, 90, 260, 200);
  auto* label = new KLabel(group);
  label->SetCaption("Inner radius");
  label->SetBounds(20, 30, 100, 16);
  auto* collapsed = new KGroupBox(list[6]);
  collapsed->SetCaption("Position");
  collapsed->SetBounds(280, 90, 200, 200);
  collapsed->SetExpanded(false);
  auto* fixed = new KGroupBox(list[6]);
  fixed->SetCaption("Options");
  fixed->SetCanExpand(false);
  // The left edge at 310 lies inside the 280 to 480 given to the collapsed box, so the two stay
  // apart only while that one is at most 30 wide.
  fixed->SetBounds(310, 90, 200, 200);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kEventMs));
  QApplication::processEvents();
  const QImage sheet = window->grab().toImage();
  const QString folder = QString(OMBRISK_SOURCE_DIR) + "/build/artifacts";
  ASSERT_TRUE(QDir().mkpath(folder));
  EXPECT_TRUE(sheet.save(folder + "/ui_containers.png", "PNG"));
}

}  // namespace
