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
      noDisplay_ = true;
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
    // With a display at hand the window must come up: a busy machine gets
    // time, but a window that never shows is a failure, not a skip.
    window_->show();
    if (!QTest::qWaitForWindowExposed(window_.get(), kWaitMs)) {
      why_ = "the test window was not shown within the wait";
      return;
    }
    // Focus needs the active window.
    window_->activateWindow();
    if (!QTest::qWaitForWindowActive(window_.get(), kWaitMs)) {
      why_ = "the test window did not become active within the wait";
      return;
    }
    for (KGLWindow* view : views_) {
      view->grabFramebuffer();  // sets the view up and draws its first frame
    }
    ready_ = true;
  }

  bool IsReady() const { return ready_; }
  // No display could be opened at all (the only reason to skip, and only
  // where the test command provided none).
  bool NoDisplay() const { return noDisplay_; }
  const std::string& Why() const { return why_; }
  KGLWindow& operator[](std::size_t i) { return *views_[i]; }
  QWidget& Window() { return *window_; }

 private:
  static constexpr int kWaitMs = 60000;
  bool ready_ = false;
  bool noDisplay_ = false;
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
  if (!name.NoDisplay()) {                             \
  } else                                               \
    OMBRISK_GL_UNAVAILABLE(name.Why());                \
  if (!name.IsReady()) FAIL() << name.Why()
