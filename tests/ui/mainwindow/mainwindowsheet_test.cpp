// The whole main window with a few objects, written for a person to look
// at (build/artifacts/ombrisk3d_main_window.png).
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "mainwindowfixture.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "ui/controls/kcontrolscontainer.h"
#include "ui/controls/kpanel.h"

namespace {

// Builds a small scene through the window's own commands, lets the views paint, then grabs the
// whole window as one image. Two checks on the pixels guard the picture before it is saved: one
// panel pixel has its exact ground colour, and the first view holds more than one colour.
TEST_F(MainWindowTest, WritesTheMainWindowWithAFewObjects) {
  window->resize(1280, 960);
  QApplication::processEvents();
  for (KCommand create : {KCommand::CreateBox, KCommand::CreateSphere, KCommand::CreateTorus}) {
    Action(create).Execute();
  }
  // Spread the three out along x.
  float x = -2.0f;
  // Only the three shapes exist here, so they land at x = -2, 0 and 2. The light and the second
  // box come later and are not moved.
  for (const auto& [id, instance] : Scene().Objects().Instances()) {
    instance->SetPosition(KPoint(x, 0.0f, 0.0f), true);
    x += 2.0f;
  }
  Scene().CreateLight(KLight::TypePoint, "Point light");
  Action(KCommand::CreateBox).Execute();
  for (KGLWindow* view : window->ViewsPanel().Windows()) {
    view->Redraw();
  }
  // The wait runs the event loop, so that pending repaints are done before the grab.
  QTest::qWait(200);
  const QImage sheet = window->grab().toImage();
  ASSERT_FALSE(sheet.isNull());
  // The dark ground of the panels, and views that are not one colour.
  const QPoint bottom =
      FindControl<KPanel>(*window, "pnlBottom")->mapTo(window.get(), QPoint(2, 10));
  EXPECT_EQ(sheet.pixelColor(bottom), QColor(0x63, 0x63, 0x5D));
  const QRect view = QRect(window->ViewsPanel().Windows()[0]->mapTo(window.get(), QPoint(0, 0)),
                           window->ViewsPanel().Windows()[0]->size());
  const QColor corner = sheet.pixelColor(view.topLeft() + QPoint(view.width() / 2, 5));
  // Samples every seventh pixel both ways against one pixel near the top middle; over 100 must
  // differ.
  int differing = 0;
  for (int y = view.top(); y < view.bottom(); y += 7) {
    for (int x2 = view.left(); x2 < view.right(); x2 += 7) {
      differing += sheet.pixelColor(x2, y) != corner ? 1 : 0;
    }
  }
  EXPECT_GT(differing, 100) << "the perspective view shows nothing";
  const QString folder = QString(OMBRISK_SOURCE_DIR) + "/build/artifacts";
  ASSERT_TRUE(QDir().mkpath(folder));
  EXPECT_TRUE(sheet.save(folder + "/ombrisk3d_main_window.png", "PNG"));
}

}  // namespace
