#pragma once

// What the tests of the controls share: a shown window on the test display
// to put a control in, whether a window has the keyboard, a pixel of a
// painted picture as a colour value and where a colour lies, a text's size
// in a control's font, and the mouse's clicks and moves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/kcanvas.h"
#include "support/glharness.h"

// A shown top-level window on the test display, active and focused.
inline std::unique_ptr<QWidget> ShowControlWindow(int width = 300, int height = 200) {
  auto window = std::make_unique<QWidget>();
  window->resize(width, height);
  window->show();
  window->activateWindow();
  (void)QTest::qWaitForWindowExposed(window.get(), kEventMs);
  (void)QTest::qWaitForWindowActive(window.get(), kEventMs);
  QApplication::processEvents();
  return window;
}

// Whether the window has the keyboard: the X server has said that it is the
// active window. A tool window counts as active whenever its parent is, so
// Qt's own wait cannot tell for a pop-up; and a window hidden and shown
// again is still Qt's focus window until the server's word of the hiding
// comes, but no longer the program's active window. A click into a window
// just shown waits for it, as the user's click comes once the window is
// there.
inline bool HasTheKeyboard(const QWidget* window) {
  return QTest::qWaitFor(
      [&] {
        return QGuiApplication::focusWindow() == window->windowHandle() &&
               QApplication::activeWindow() == window;
      },
      kEventMs);
}

// A shown top-level window on the test display, exposed but not activated.
inline std::unique_ptr<QWidget> ShowWindow(int width, int height) {
  auto window = std::make_unique<QWidget>();
  window->resize(width, height);
  window->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), kEventMs));
  QApplication::processEvents();
  return window;
}

inline std::uint32_t PixelAt(const QImage& image, int x, int y) {
  return KCanvas::FromRgb(image.pixel(x, y));
}

// The topmost row and leftmost column that hold the colour, -1 when none
// does.
inline int TopRowOf(const QImage& image, std::uint32_t color) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (PixelAt(image, x, y) == color) {
        return y;
      }
    }
  }
  return -1;
}

inline int LeftColumnOf(const QImage& image, std::uint32_t color) {
  for (int x = 0; x < image.width(); ++x) {
    for (int y = 0; y < image.height(); ++y) {
      if (PixelAt(image, x, y) == color) {
        return x;
      }
    }
  }
  return -1;
}

// The leftmost and rightmost column holding the colour in the rows from top
// up to bottom (every row by default), -1 when none does.
inline std::pair<int, int> ColumnsOf(const QImage& image, std::uint32_t color, int top = 0,
                                     int bottom = -1) {
  if (bottom < 0) bottom = image.height();
  int left = -1;
  int right = -1;
  for (int x = 0; x < image.width(); ++x) {
    for (int y = top; y < bottom; ++y) {
      if (PixelAt(image, x, y) == color) {
        left = left == -1 ? x : left;
        right = x;
        break;
      }
    }
  }
  return {left, right};
}

// The text's size in the control's font.
inline int TextWidthIn(const QWidget* control, const QString& text) {
  QImage image(1, 1, QImage::Format_RGB32);
  KCanvas canvas(&image);
  canvas.SetFont(control->font());
  return canvas.TextWidth(text);
}

inline int TextHeightIn(const QWidget* control, const QString& text) {
  QImage image(1, 1, QImage::Format_RGB32);
  KCanvas canvas(&image);
  canvas.SetFont(control->font());
  return canvas.TextHeight(text);
}

// A left press and release at the two points, then the events they left.
inline void ClickFromTo(QWidget* control, QPoint press, QPoint release) {
  QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, press);
  QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, release);
  QApplication::processEvents();
}

// A mouse move straight to the control, not through the display's pointer.
inline void MoveMouse(QWidget* control, QPoint p) {
  QMouseEvent event(QEvent::MouseMove, QPointF(p), control->mapToGlobal(QPointF(p)), Qt::NoButton,
                    QGuiApplication::mouseButtons(), Qt::NoModifier);
  QApplication::sendEvent(control, &event);
}

// The mouse entering or leaving the control.
inline void Enter(QWidget* control) {
  QEnterEvent event(QPointF(1, 1), QPointF(1, 1), control->mapToGlobal(QPointF(1, 1)));
  QApplication::sendEvent(control, &event);
}

inline void Leave(QWidget* control) {
  QEvent event(QEvent::Leave);
  QApplication::sendEvent(control, &event);
}
