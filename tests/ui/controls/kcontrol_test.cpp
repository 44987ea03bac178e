#include "platform/kcontrol.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <memory>

#include "support/glharness.h"
#include "ui/controls/probecontrol.h"

namespace {

// A shown top-level window on the test display, active and focused.
std::unique_ptr<QWidget> ShowWindow(int width = 200, int height = 150) {
  auto window = std::make_unique<QWidget>();
  window->resize(width, height);
  window->show();
  window->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  QApplication::processEvents();
  return window;
}

TEST(KControlInput, DoubleClickComesAsDownUpDoubleClickAndMarkedDown) {
  OMBRISK_NEED_DISPLAY();
  auto window = ShowWindow();
  std::vector<std::string> log;
  auto* probe = new ProbeControl(window.get(), &log);
  probe->setGeometry(10, 10, 50, 30);
  QApplication::processEvents();
  QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  QApplication::processEvents();
  EXPECT_EQ(log, (std::vector<std::string>{"down left", "up left", "dblclick", "down left double",
                                           "up left"}));
}

}  // namespace
