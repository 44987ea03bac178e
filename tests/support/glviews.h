#pragma once

// Views on screen for the tests of the view control: a top-level window
// with one or four KGLWindows, shown and exposed, their contexts made.

#include <QGridLayout>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <memory>
#include <vector>

#include "platform/kglwindow.h"
#include "support/glharness.h"

class GLTestViews {
 public:
  // count views of width x height each, in a grid of two columns.
  GLTestViews(int count, int width, int height) {
    if (GLTestApplication::Get(&why_) == nullptr) {
      return;
    }
    window_ = std::make_unique<QWidget>();
    auto* grid = new QGridLayout(window_.get());
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    for (int i = 0; i < count; ++i) {
      auto* view = new KGLWindow(window_.get());
      view->setFixedSize(width, height);
      view->SetClipPlanes(1.0f, 100.0f);
      grid->addWidget(view, i / 2, i % 2);
      views_.push_back(view);
    }
    window_->show();
    if (!QTest::qWaitForWindowExposed(window_.get())) {
      why_ = "no display: the test window is not shown";
      return;
    }
    // Focus needs the active window.
    window_->activateWindow();
    if (!QTest::qWaitForWindowActive(window_.get())) {
      why_ = "no display: the test window cannot become active";
      return;
    }
    for (KGLWindow* view : views_) {
      view->grabFramebuffer();  // makes the context if Qt has not yet
    }
    ready_ = true;
  }

  bool IsReady() const { return ready_; }
  const std::string& Why() const { return why_; }
  KGLWindow& operator[](std::size_t i) { return *views_[i]; }
  QWidget& Window() { return *window_; }

 private:
  bool ready_ = false;
  std::string why_;
  std::unique_ptr<QWidget> window_;
  std::vector<KGLWindow*> views_;
};

inline GLTestPixel PixelOf(const QImage& image, int x, int y) {
  const QColor c = image.pixelColor(x, y);
  return GLTestPixel{c.red(), c.green(), c.blue(), c.alpha()};
}

#define OMBRISK_NEED_VIEWS(name, count, width, height) \
  GLTestViews name(count, width, height);              \
  if (!name.IsReady()) GTEST_SKIP() << name.Why()
