/*
 * Turns Qt's events into calls of the controls' virtual handlers and paints each control through
 * an off-screen picture. Input events are reduced to a button or key, shift bits and a position; a
 * paint event runs Render, which calls Paint, and then copies the picture. Two process-wide
 * records stand beside the controls: the owner table, filled by the constructor and used to delete
 * controls when their owner goes, and the last focused widget, from which the enter and exit calls
 * are worked out.
 */
#include "platform/kcontrol.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/kcanvas.h"

namespace {

// Owner -> the controls it owns, in creation order.
std::unordered_map<const QObject*, std::vector<KControl*>>& Owned() {
  static std::unordered_map<const QObject*, std::vector<KControl*>> owned;
  return owned;
}

int ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  int shift = 0;
  if ((modifiers & Qt::ShiftModifier) != 0) {
    shift |= KShiftState::Shift;
  }
  if ((modifiers & Qt::AltModifier) != 0) {
    shift |= KShiftState::Alt;
  }
  if ((modifiers & Qt::ControlModifier) != 0) {
    shift |= KShiftState::Ctrl;
  }
  if ((buttons & Qt::LeftButton) != 0) {
    shift |= KShiftState::Left;
  }
  if ((buttons & Qt::RightButton) != 0) {
    shift |= KShiftState::Right;
  }
  if ((buttons & Qt::MiddleButton) != 0) {
    shift |= KShiftState::Middle;
  }
  return shift;
}

bool ButtonOf(Qt::MouseButton qt, KMouseButton* button) {
  switch (qt) {
    case Qt::LeftButton:
      *button = KMouseButton::Left;
      return true;
    case Qt::RightButton:
      *button = KMouseButton::Right;
      return true;
    case Qt::MiddleButton:
      *button = KMouseButton::Middle;
      return true;
    default:
      // Other buttons have no counterpart: the mouse events then call no handler, but are still
      // accepted.
      return false;
  }
}

// The own controls from the widget outwards.
std::vector<QPointer<KControl>> ControlChain(QWidget* widget) {
  // Guarded pointers, because an enter or exit handler may delete a control that comes later in
  // the chain.
  std::vector<QPointer<KControl>> chain;
  for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (KControl* control = dynamic_cast<KControl*>(w)) {
      chain.emplace_back(control);
    }
  }
  return chain;
}

}  // namespace

// Turns Qt's focus changes into enter and exit calls on the chains of own
// controls around the old and the new focus.
class KControlFocus {
 public:
  static void Install() {
    static bool installed = false;
    // Without an application object nothing is marked as installed, so a later control tries
    // again. Once connected, further calls return here, or each control would add another round of
    // enter and exit calls.
    if (installed || qApp == nullptr) {
      return;
    }
    installed = true;
    QObject::connect(qApp, &QApplication::focusChanged,
                     [](QWidget*, QWidget* now) { Changed(now); });
  }

 private:
  static QPointer<QWidget>& Current() {
    static QPointer<QWidget> current;
    return current;
  }

  static void Changed(QWidget* now) {
    if (now == nullptr) {
      return;  // the focus left the application; it keeps its place
    }
    if (Current() == now) {
      return;
    }
    const std::vector<QPointer<KControl>> before = ControlChain(Current());
    const std::vector<QPointer<KControl>> after = ControlChain(now);
    // Stored before the handlers run: one that moves the focus leads back into Changed, which must
    // then compare with the new place.
    Current() = now;
    auto contains = [](const std::vector<QPointer<KControl>>& chain, const KControl* control) {
      return std::any_of(chain.begin(), chain.end(),
                         [control](const QPointer<KControl>& c) { return c == control; });
    };
    // Controls in both chains get no call. When the focus goes from one edit to another in the
    // same panel, only the edits are told, not the panel.
    for (const QPointer<KControl>& control : before) {
      if (control != nullptr && !contains(after, control)) {
        control->DoExit();
      }
    }
    for (auto it = after.rbegin(); it != after.rend(); ++it) {
      if (*it != nullptr && !contains(before, *it)) {
        (*it)->DoEnter();
      }
    }
  }
};

// An owner that is not a widget gives no parent; the control is still entered in the owner table
// and deleted with that owner.
KControl::KControl(QObject* owner) : QWidget(qobject_cast<QWidget*>(owner)), owner_(owner) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
  // Moves must arrive without a button held too, so that MouseMove sees them.
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  if (owner != nullptr) {
    auto& owned = Owned();
    // The table entry doubles as the sign that the owner's destroyed signal is connected, so there
    // is one connection however many controls it owns.
    if (owned.find(owner) == owned.end()) {
      QObject::connect(owner, &QObject::destroyed, [owner] {
        auto found = Owned().find(owner);
        if (found == Owned().end()) {
          return;
        }
        // The list is taken out and its entry erased before any delete, as each destructor looks
        // itself up in the table and would change the list being walked. The newest go first, so a
        // control parented to an older one is gone before that parent would take it along.
        const std::vector<KControl*> controls = std::move(found->second);
        Owned().erase(found);
        for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
          delete *it;
        }
      });
    }
    owned[owner].push_back(this);
  }
  KControlFocus::Install();
  // Qt leaves a child hidden when it is added to a parent already on screen, until it is shown.
  if (parentWidget() != nullptr) {
    show();
  }
}

KControl::~KControl() {
  // The owner may be in the middle of its own destruction here, so owner_ serves only as a key and
  // is not dereferenced.
  if (owner_ != nullptr) {
    auto found = Owned().find(owner_);
    if (found != Owned().end()) {
      auto& list = found->second;
      // An emptied list keeps its entry: erasing it would make the owner's next control connect to
      // destroyed a second time.
      list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
  }
}

std::vector<KControl*> KControl::Components(const QObject* owner) {
  auto found = Owned().find(owner);
  // A copy, so a caller may create or delete controls while walking it; pointers to deleted ones
  // stay in the copy.
  return found != Owned().end() ? found->second : std::vector<KControl*>();
}

// With TabFocus Qt does not give focus on a click; PressByMouse does that itself.
void KControl::SetTabStop(bool on) { setFocusPolicy(on ? Qt::TabFocus : Qt::NoFocus); }

void KControl::SetBounds(int left, int top, int width, int height) {
  KAlignment::SetBounds(this, left, top, width, height);
}

bool KControl::Render(qreal ratio) {
  const qreal r = ratio > 0 ? ratio : devicePixelRatioF();
  // Rounded up so the last logical pixel is covered: 101 at a ratio of 1.5 is 151.5 and gets 152
  // device pixels.
  const QSize device(static_cast<int>(std::ceil(width() * r)),
                     static_cast<int>(std::ceil(height() * r)));
  if (device.isEmpty()) {
    return false;
  }
  if (picture_.size() != device || picture_.devicePixelRatio() != r) {
    // A new picture's pixels are undefined, and an unchanged size keeps the last painting, so
    // Paint has to cover the whole control.
    picture_ = QImage(device, QImage::Format_RGB32);
    if (picture_.isNull()) {
      return false;  // no room for the picture: nothing is painted
    }
    picture_.setDevicePixelRatio(r);
  }
  // A new canvas each time: colours and styles set in one Paint do not carry over to the next.
  KCanvas canvas(&picture_);
  canvas.SetFont(font());
  Paint(canvas);
  return true;
}

const QImage& KControl::PaintPicture(qreal ratio) {
  // For a control of no size the render fails before touching the picture, so the last one is
  // returned. Another ratio than the screen's leaves a picture that the next paint event replaces.
  Render(ratio);
  return picture_;
}

void KControl::Paint(KCanvas& canvas) {
  canvas.SetBrushColor(0x454545);
  canvas.FillRect(KRect{0, 0, width(), height()});
}

bool KControl::PressByMouse(KMouseButton button) {
  if (button != KMouseButton::Left || !isEnabled()) {
    return false;
  }
  if (TabStop()) {
    setFocus(Qt::MouseFocusReason);
  }
  pressed_ = true;
  update();
  return true;
}

bool KControl::ReleaseByMouse(KMouseButton button, int x, int y) {
  if (button != KMouseButton::Left || !isEnabled()) {
    return false;
  }
  pressed_ = false;
  update();
  // The right and bottom edges are outside: in a control 20 wide, x = 19 counts and x = 20 does
  // not.
  return x >= 0 && x < width() && y >= 0 && y < height();
}

bool KControl::PressBySpace(int key) {
  if (key != Qt::Key_Space || !isEnabled()) {
    return false;
  }
  pressed_ = true;
  update();
  return true;
}

bool KControl::ReleaseBySpace(int key) {
  if (key != Qt::Key_Space || !isEnabled()) {
    return false;
  }
  // Read before clearing. If the focus left while Space was held, DoExit has already cleared
  // pressed, so the result is false and the control does not act.
  const bool was = pressed_;
  pressed_ = false;
  update();
  return was;
}

void KControl::paintEvent(QPaintEvent*) {
  if (!Render(0)) {
    return;
  }
  QPainter painter(this);
  painter.drawImage(0, 0, picture_);
}

void KControl::MouseDown(KMouseButton, int, int, int) {}
void KControl::MouseMove(int, int, int) {}
void KControl::MouseUp(KMouseButton, int, int, int) {}
void KControl::DblClick() {
  if (OnDblClick) {
    OnDblClick(this);
  }
}
bool KControl::MouseWheel(int, int, int, int) { return false; }
void KControl::KeyDown(int, int) {}
void KControl::KeyUp(int, int) {}

void KControl::MouseEnter() {
  if (isEnabled()) {
    hover_ = true;
    update();
  }
}

void KControl::MouseLeave() {
  if (isEnabled()) {
    hover_ = false;
    update();
  }
}

void KControl::EnabledChanged() {}

void KControl::DoEnter() {
  update();
  if (OnEnter) {
    OnEnter(this);
  }
}

void KControl::DoExit() {
  pressed_ = false;
  update();
  if (OnExit) {
    OnExit(this);
  }
}

void KControl::mousePressEvent(QMouseEvent* event) {
  KMouseButton button;
  if (ButtonOf(event->button(), &button)) {
    const QPoint p = event->position().toPoint();
    MouseDown(button, ShiftOf(event->modifiers(), event->buttons()), p.x(), p.y());
  }
  // Accepted even when no handler ran, so the press does not travel on to the parent widget.
  event->accept();
}

void KControl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  MouseMove(ShiftOf(event->modifiers(), event->buttons()), p.x(), p.y());
  event->accept();
}

void KControl::mouseReleaseEvent(QMouseEvent* event) {
  KMouseButton button;
  if (ButtonOf(event->button(), &button)) {
    const QPoint p = event->position().toPoint();
    // On a release Qt's buttons are those still held, so the released button is missing from the
    // shift bits, whereas a press includes its own.
    MouseUp(button, ShiftOf(event->modifiers(), event->buttons()), p.x(), p.y());
  }
  event->accept();
}

void KControl::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt: press, release, double click, release. The controls expect the
  // double click and then the second press, marked double.
  KMouseButton button;
  if (ButtonOf(event->button(), &button)) {
    const QPoint p = event->position().toPoint();
    // An OnDblClick handler may delete this control; the guard then turns null and the second
    // press is skipped.
    QPointer<KControl> alive(this);
    DblClick();
    if (alive != nullptr) {
      MouseDown(button, ShiftOf(event->modifiers(), event->buttons()) | KShiftState::Double, p.x(),
                p.y());
    }
  }
  event->accept();
}

void KControl::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  const QPoint p = event->position().toPoint();
  // A wheel event left unaccepted goes on to the parent, so a control that returns false lets one
  // around it scroll.
  event->setAccepted(
      MouseWheel(delta, ShiftOf(event->modifiers(), event->buttons()), p.x(), p.y()));
}

void KControl::keyPressEvent(QKeyEvent* event) {
  KeyDown(event->key(), ShiftOf(event->modifiers(), Qt::NoButton));
  event->accept();
}

void KControl::keyReleaseEvent(QKeyEvent* event) {
  // A held key repeats its press only, as the class library reports it.
  if (!event->isAutoRepeat()) {
    KeyUp(event->key(), ShiftOf(event->modifiers(), Qt::NoButton));
  }
  event->accept();
}

void KControl::enterEvent(QEnterEvent*) { MouseEnter(); }

void KControl::leaveEvent(QEvent*) { MouseLeave(); }

void KControl::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    // A disabled control ignores the mouse leaving and the key or button release, so hover and
    // pressed would otherwise stay set.
    hover_ = false;
    pressed_ = false;
    EnabledChanged();
    update();
  }
  QWidget::changeEvent(event);
}

KControl::CaptionPlace KControl::LeftColumnCaption(const QString& caption, int columnWidth,
                                                   int textWidth) const {
  if (caption.isEmpty()) {
    return {};
  }
  // In a column of 100 a text 60 wide starts at 38 and ends 2 short of the edge. A text wider than
  // 98 starts below 0, so its cell leaves the room and the caption counts as cut.
  return {QRect(columnWidth - textWidth - 2, 4, textWidth, KCanvas::TextHeightIn(font())),
          QRect(0, 0, columnWidth, height())};
}
