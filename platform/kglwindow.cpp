#include "platform/kglwindow.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QWheelEvent>
#include <QWindow>

#include "core/klog.h"
#include "platform/kcursor.h"
#include "platform/kglbitmapfont.h"

namespace {

unsigned ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  unsigned shift = 0;
  if (modifiers & Qt::ShiftModifier) shift |= KShift::Shift;
  if (modifiers & Qt::AltModifier) shift |= KShift::Alt;
  if (modifiers & Qt::ControlModifier) shift |= KShift::Ctrl;
  if (buttons & Qt::LeftButton) shift |= KShift::Left;
  if (buttons & Qt::RightButton) shift |= KShift::Right;
  if (buttons & Qt::MiddleButton) shift |= KShift::Middle;
  return shift;
}

bool ButtonOf(Qt::MouseButton button, KMouseButton& out) {
  switch (button) {
    case Qt::LeftButton:
      out = KMouseButton::Left;
      return true;
    case Qt::RightButton:
      out = KMouseButton::Right;
      return true;
    case Qt::MiddleButton:
      out = KMouseButton::Middle;
      return true;
    default:
      return false;
  }
}

}  // namespace

KGLWindow::KGLWindow(QWidget* owner) : QOpenGLWidget(owner) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
}

KGLWindow::~KGLWindow() { CleanUp(); }

void KGLWindow::CleanUp() {
  if (context() != nullptr && IsContextReady()) {
    makeCurrent();
    DeleteFontLists();
    doneCurrent();
  }
}

bool KGLWindow::InitializeContext() { return IsContextReady(); }

void KGLWindow::initializeGL() {
  QOpenGLContext* shared = QOpenGLContext::globalShareContext();
  if (shared == nullptr || !QOpenGLContext::areSharing(context(), shared)) {
    refused_ = true;
    WriteErrorLog(
        "KGLWindow::InitializeContext The view's context cannot share with the other views");
    return;
  }
  SetUpContext();
}

void KGLWindow::paintGL() {
  if (refused_) {
    return;
  }
  // A resize draws the view at once, and the window's layout resizes it
  // several times before the window is first on the screen. Nothing of
  // those drawings is seen: the first exposure draws every view again.
  const QWindow* shown = window()->windowHandle();
  if (resizing_ && (shown == nullptr || !shown->isExposed())) {
    return;
  }
  Paint();
}

void KGLWindow::resizeEvent(QResizeEvent* event) {
  resizing_ = true;
  QOpenGLWidget::resizeEvent(event);
  resizing_ = false;
}

void KGLWindow::resizeGL(int, int) {}

bool KGLWindow::MakeCurrent() {
  if (refused_ || context() == nullptr) {
    return false;
  }
  makeCurrent();
  return QOpenGLContext::currentContext() == context();
}

void KGLWindow::TakeFocus() { setFocus(Qt::MouseFocusReason); }

KPoint2 KGLWindow::GetCursorScreenPosition() const { return GetCursorPosition(); }

void KGLWindow::SetCursorScreenPosition(int x, int y) { SetCursorPosition(x, y); }

void KGLWindow::ShowCursor(bool visible) {
  if (visible) {
    unsetCursor();
  } else {
    setCursor(Qt::BlankCursor);
  }
}

// The title-bar font: an 11-pixel character height of the family the
// program has always asked for; the closest installed font stands in.
GLuint KGLWindow::BuildFontLists() { return KGLBitmapFont::Build("Arial", 11); }

void KGLWindow::mousePressEvent(QMouseEvent* event) {
  KMouseButton button;
  if (!ButtonOf(event->button(), button)) {
    return;
  }
  const QPoint p = event->position().toPoint();
  MouseDown(button, ShiftOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

void KGLWindow::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  MouseMove(ShiftOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

void KGLWindow::mouseReleaseEvent(QMouseEvent* event) {
  KMouseButton button;
  if (!ButtonOf(event->button(), button)) {
    return;
  }
  const QPoint p = event->position().toPoint();
  MouseUp(button, ShiftOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

void KGLWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  // The double click comes in place of the second press: the viewport hears
  // of the double click first and then of the press, which it swallows.
  DblClick();
  KMouseButton button;
  if (!ButtonOf(event->button(), button)) {
    return;
  }
  const QPoint p = event->position().toPoint();
  MouseDown(button, ShiftOf(event->modifiers(), event->buttons()) | KShift::Double, p.x(), p.y());
}

void KGLWindow::wheelEvent(QWheelEvent* event) {
  const QPoint p = event->position().toPoint();
  if (DoMouseWheel(ShiftOf(event->modifiers(), event->buttons()), event->angleDelta().y(), p.x(),
                   p.y())) {
    event->accept();
  }
}

void KGLWindow::keyPressEvent(QKeyEvent* event) {
  int key = event->key();
  KeyDown(key, ShiftOf(event->modifiers(), Qt::NoButton));
  const QByteArray text = event->text().toLatin1();
  if (text.size() == 1 && static_cast<unsigned char>(text[0]) >= 32) {
    char c = text[0];
    KeyPress(c);
  }
}

void KGLWindow::keyReleaseEvent(QKeyEvent* event) {
  // A held key repeats its press only, as the desktop reports it.
  if (event->isAutoRepeat()) {
    return;
  }
  int key = event->key();
  KeyUp(key, ShiftOf(event->modifiers(), Qt::NoButton));
}

void KGLWindow::focusInEvent(QFocusEvent* event) {
  FocusGained();
  QOpenGLWidget::focusInEvent(event);
}

void KGLWindow::focusOutEvent(QFocusEvent* event) {
  FocusLost();
  QOpenGLWidget::focusOutEvent(event);
}
