#pragma once

// What the tests of the controls share: a shown window on the test display
// to put a control in, and a pixel of a painted picture as a colour value.
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <memory>

#include "platform/kcanvas.h"

// A shown top-level window on the test display, active and focused.
inline std::unique_ptr<QWidget> ShowControlWindow(int width = 300, int height = 200) {
  auto window = std::make_unique<QWidget>();
  window->resize(width, height);
  window->show();
  window->activateWindow();
  (void)QTest::qWaitForWindowExposed(window.get());
  (void)QTest::qWaitForWindowActive(window.get());
  QApplication::processEvents();
  return window;
}

inline std::uint32_t PixelAt(const QImage& image, int x, int y) {
  return KCanvas::FromRgb(image.pixel(x, y));
}
