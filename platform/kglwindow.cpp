#include "platform/kglwindow.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "core/klog.h"
#include "core/kmemoryreserve.h"
#include "platform/kcursor.h"
#include "platform/kglbitmapfont.h"
#include "platform/kglsharedcontext.h"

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

KGLWindow::KGLWindow(QWidget* owner) : QWidget(owner) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  // The picture covers the whole view: nothing under it is painted first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
}

KGLWindow::~KGLWindow() {
  // The views waiting for this one's paint need no more wait.
  for (const QPointer<KGLWindow>& follower : followers_) {
    if (follower != nullptr) follower->update();
  }
  CleanUp();
}

void KGLWindow::CleanUp() {
  if (KGLSharedContext::Existing() == nullptr || KGLSharedContext::MakeCurrent() == nullptr) {
    return;
  }
  // The font lists are the context's, shared by every view.
  frame_.reset();
}

bool KGLWindow::InitializeContext() {
  if (IsContextReady()) {
    return true;
  }
  if (refused_) {
    return false;
  }
  if (KGLSharedContext::MakeCurrent() == nullptr) {
    refused_ = true;
    WriteErrorLog(
        "KGLWindow::InitializeContext The view's context cannot share with the other views");
    return false;
  }
  return SetUpContext();
}

void KGLWindow::Redraw() {
  stale_ = true;
  update();
}

void KGLWindow::RedrawAfter(KGLWindow& first) {
  stale_ = true;
  // A view not shown, or of no size, is not painted.
  if (&first == this || !first.isVisible() || first.size().isEmpty()) {
    update();
    return;
  }
  for (const QPointer<KGLWindow>& follower : first.followers_) {
    if (follower == this) return;
  }
  first.followers_.emplace_back(this);
}

void KGLWindow::HandOnPaint() {
  // Asked for from the queue, they are painted after this paint has gone
  // to the screen, not with it.
  for (const QPointer<KGLWindow>& follower : followers_) {
    if (follower == nullptr) continue;
    KGLWindow* view = follower.data();
    QMetaObject::invokeMethod(
        view, [view] { view->update(); }, Qt::QueuedConnection);
  }
  followers_.clear();
}

void KGLWindow::Repaint() {
  stale_ = true;
  repaint();
}

bool KGLWindow::MakeCurrent() {
  if (refused_ || KGLSharedContext::MakeCurrent() == nullptr) {
    return false;
  }
  const QSize size = FrameSize();
  if (frame_ == nullptr || frame_->size() != size) {
    frame_.reset();
    frame_ = std::make_unique<QOpenGLFramebufferObject>(
        size, QOpenGLFramebufferObject::CombinedDepthStencil);
    if (!frame_->isValid()) {
      frame_.reset();
      return false;
    }
  }
  return frame_->bind();
}

bool KGLWindow::Render() {
  if (!InitializeContext() || !MakeCurrent()) {
    return false;
  }
  // At a memory limit the frame takes the room kept back for the boxes:
  // the driver does not survive an allocation that fails while it draws.
  // What the frame takes is given back when it ends, and the reserve is
  // taken again.
  const bool lent = KMemoryReserve::ReleaseUnlessRoom(FrameRoom);
  const bool drawn = DrawAndRead();
  if (lent) KMemoryReserve::Restore();
  return drawn;
}

bool KGLWindow::DrawAndRead() {
  Paint();
  const QSize size = frame_->size();
  // The framebuffer's rows run upwards; the picture's downwards.
  if (picture_.size() != size || picture_.format() != QImage::Format_ARGB32_Premultiplied) {
    picture_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
  }
  if (picture_.isNull()) {
    // No room for the picture: nothing may be read into it.
    WriteErrorLog("KGLWindow::DrawAndRead Memory error");
    return false;
  }
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, size.width(), size.height(), GL_BGRA, GL_UNSIGNED_BYTE, picture_.bits());
  picture_ = std::move(picture_).mirrored();
  picture_.setDevicePixelRatio(devicePixelRatioF());
  stale_ = false;
  return true;
}

QImage KGLWindow::grabFramebuffer() {
  if (!Render()) {
    return QImage();
  }
  return picture_;
}

QSize KGLWindow::FrameSize() const {
  const qreal ratio = devicePixelRatioF();
  return QSize(std::max(1, qRound(width() * ratio)), std::max(1, qRound(height() * ratio)));
}

void KGLWindow::paintEvent(QPaintEvent*) {
  HandOnPaint();
  QPainter painter(this);
  if ((stale_ || picture_.size() != FrameSize()) && !Render()) {
    // A view that cannot draw shows the window's ground, not what the
    // screen held before.
    painter.fillRect(rect(), palette().window());
    return;
  }
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(QPoint(0, 0), picture_);
  painter.end();
  emit frameSwapped();
}

void KGLWindow::resizeEvent(QResizeEvent* event) {
  stale_ = true;
  QWidget::resizeEvent(event);
}

void KGLWindow::showEvent(QShowEvent* event) {
  // What the view shows may have changed while it was hidden.
  stale_ = true;
  QWidget::showEvent(event);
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

double KGLWindow::PixelRatio() const { return devicePixelRatioF(); }

int KGLWindow::DeviceWidth() const { return qRound(width() * devicePixelRatioF()); }

int KGLWindow::DeviceHeight() const { return qRound(height() * devicePixelRatioF()); }

// The title-bar font: an 11-pixel character height of the family the
// program has always asked for, in the screen's pixels (22 on a screen of
// twice the density); the closest installed font stands in. One set of
// lists a height serves every view: they all draw in the one context.
namespace {
KGLBitmapFont::Lists TitleFont(int pixelHeight) {
  return KGLBitmapFont::BuildWithPoints("Arial", pixelHeight);
}
int TitleHeight(double ratio) { return std::max(1, qRound(11 * ratio)); }
}  // namespace

GLuint KGLWindow::BuildFontLists() {
  return KGLSharedContext::FontLists(TitleHeight(devicePixelRatioF()), &TitleFont).bitmaps;
}

GLuint KGLWindow::BuildPointFontLists() {
  return KGLSharedContext::FontLists(TitleHeight(devicePixelRatioF()), &TitleFont).points;
}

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
  QWidget::focusInEvent(event);
}

void KGLWindow::focusOutEvent(QFocusEvent* event) {
  FocusLost();
  QWidget::focusOutEvent(event);
}
