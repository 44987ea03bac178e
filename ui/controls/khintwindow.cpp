#include "ui/controls/khintwindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <functional>

#include "ui/controls/kpalette.h"

namespace {

constexpr int DesktopMargin = 10;

QRect Desktop(const QWidget* widget) {
  const QScreen* screen = widget->screen();
  if (screen == nullptr) {
    screen = QGuiApplication::primaryScreen();
  }
  return screen != nullptr ? screen->virtualGeometry() : QRect();
}

// The desktop's right and bottom edges, just outside it.
int RightOf(const QRect& r) { return r.x() + r.width(); }
int BottomOf(const QRect& r) { return r.y() + r.height(); }

}  // namespace

KHintWindow::KHintWindow(QObject* owner) : KControl(owner) {
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setAttribute(Qt::WA_ShowWithoutActivating);
  hide();
  int left = 0;
  int top = 0;
  if (const QWidget* parent = parentWidget()) {
    left = parent->x() + parent->width();
    top = parent->y() + parent->height();
  }
  setGeometry(left, top, 200, 200);
  qApp->installEventFilter(this);
  QObject::connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
    if (window != nullptr && window == windowHandle()) {
      activating_ = false;
    }
    // Another window of the program or of another one took the activation.
    if (!isVisible() || window == windowHandle()) {
      return;
    }
    // A window of the program that is no longer shown is told active only
    // by the window system's late word: a pop-up closed quickly got the
    // focus it asked for when it appeared, and gave it back, before the
    // program heard of it. The user went nowhere; the pop-up opened since
    // stays.
    if (window != nullptr && !window->isVisible()) {
      return;
    }
    const QWidget* main = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    if (window == nullptr || main == nullptr ||
        (window != main->windowHandle() && !Holds(window))) {
      Deactivated();
    }
  });
}

KHintWindow::~KHintWindow() { qApp->removeEventFilter(this); }

bool KHintWindow::Holds(const QWidget* widget) const {
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (w == this) {
      return true;
    }
  }
  return false;
}

bool KHintWindow::Holds(const QWindow* window) const {
  for (const QWidget* top : QApplication::topLevelWidgets()) {
    if (top->windowHandle() == window) {
      return Holds(top);
    }
  }
  return false;
}

void KHintWindow::Paint(KCanvas& canvas) {
  const KRect client{0, 0, Width(), Height()};
  canvas.SetBrushColor(KPalette::Background);
  canvas.FillRect(client);
  canvas.SetBrushColor(KPalette::PopupFrame);
  canvas.FrameRect(client);
}

void KHintWindow::HideWindow() {
  if (!isVisible()) {
    return;
  }
  // A pop-up that holds the program's activation hands it back to the
  // window it belongs to before it goes. Otherwise the program is left
  // without an active window, and the next click into it goes to making it
  // active again, which closes the pop-up that click opens.
  QWidget* main = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
  // The control with the focus ends its entry (a field commits what was
  // typed, a page's edit its undo step) while the pop-up is still there.
  if (const QWidget* focus = QApplication::focusWidget();
      focus != nullptr && focus != this && focus->window() == this) {
    setFocus(Qt::OtherFocusReason);
  }
  const QWidget* modal = QApplication::activeModalWidget();
  if (main != nullptr && main != this && main->isVisible() &&
      QGuiApplication::applicationState() == Qt::ApplicationActive &&
      (modal == nullptr || modal == main)) {
    main->activateWindow();
  }
  hide();
  activating_ = false;
  if (OnHide) {
    OnHide(this);
  }
}

void KHintWindow::Deactivated() {
  if (autoHide_) {
    HideWindow();
  }
}

bool KHintWindow::eventFilter(QObject* watched, QEvent* event) {
  // A press anywhere else in the program counts as going elsewhere.
  if (event->type() == QEvent::MouseButtonPress && isVisible()) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget != nullptr && !Holds(widget)) {
      Deactivated();
    }
  }
  if (event->type() == QEvent::KeyPress && isVisible() && !forwarding_) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // The key as it reaches the focused control, not on its way on to the
    // control's parents.
    if (widget != nullptr && widget == QApplication::focusWidget() && widget->window() == this) {
      return PopupKey(widget, *static_cast<QKeyEvent*>(event));
    }
  }
  return false;
}

bool KHintWindow::PopupKey(QWidget* widget, QKeyEvent& key) {
  if (key.key() == Qt::Key_Escape) {
    // What was typed into the field and not applied goes.
    if (auto* field = qobject_cast<QLineEdit*>(widget)) {
      while (field->isUndoAvailable()) field->undo();
    }
    HideWindow();
    key.accept();
    return true;
  }
  const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
  if (!enter || key.isAutoRepeat() || !OnApply) {
    return false;
  }
  // The control has the key first, then the pop-up's command runs; the key
  // goes no further.
  QPointer<KHintWindow> alive(this);
  forwarding_ = true;
  QCoreApplication::sendEvent(widget, &key);
  if (alive == nullptr) {
    return true;
  }
  forwarding_ = false;
  key.accept();
  if (isVisible() && OnApply) {
    OnApply(this);
  }
  return true;
}

QPoint KHintWindow::PlaceAt(QPoint point, QSize size, const QRect& desktop) {
  QPoint at = point;
  if (point.x() + size.width() > RightOf(desktop) - DesktopMargin) {
    at.setX(point.x() - size.width());
  }
  if (point.y() + size.height() > BottomOf(desktop) - DesktopMargin) {
    at.setY(point.y() - size.height());
  }
  return at;
}

QPoint KHintWindow::PlaceBelow(QPoint parentOrigin, int parentHeight, QSize size,
                               const QRect& desktop) {
  QPoint at(parentOrigin.x(), parentOrigin.y() + parentHeight);
  if (at.y() + size.height() > BottomOf(desktop) - DesktopMargin) {
    at.setY(parentOrigin.y() - size.height());
  }
  if (parentOrigin.x() + size.width() > RightOf(desktop) - DesktopMargin) {
    at.setX(RightOf(desktop) - DesktopMargin - size.width());
  }
  return at;
}

void KHintWindow::ShowAt(int x, int y) {
  const QPoint point =
      parentWidget() != nullptr ? parentWidget()->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
  Open(PlaceAt(point, size(), Desktop(this)));
}

void KHintWindow::ShowBelowParent() {
  const QWidget* parent = parentWidget();
  const QPoint origin = parent != nullptr ? parent->mapToGlobal(QPoint(0, 0)) : QPoint();
  Open(PlaceBelow(origin, parent != nullptr ? parent->height() : 0, size(), Desktop(this)));
}

void KHintWindow::Open(QPoint topLeft) {
  move(topLeft);
  show();
  raise();
  FocusContent();
  // The focus given is the keyboard's once the pop-up is the active window;
  // without a window manager nothing else makes it so.
  activating_ = true;
  activateWindow();
}

// The first text field of the content, depth first in creation order, that
// can take the focus and be typed into, with its text selected; else the
// first control that can take the focus and is a tab stop; else the first
// that can take it at all, the pop-up itself first.
void KHintWindow::FocusContent() {
  auto canFocus = [](const QWidget* w) { return w->isVisible() && w->isEnabled(); };
  std::function<QLineEdit*(const QWidget*)> field = [&](const QWidget* parent) -> QLineEdit* {
    for (QObject* child : parent->children()) {
      auto* widget = qobject_cast<QWidget*>(child);
      // Hidden controls are passed over with what they hold, and so are the
      // pop-ups of the content.
      if (widget == nullptr || widget->isWindow() || !canFocus(widget)) {
        continue;
      }
      auto* edit = qobject_cast<QLineEdit*>(widget);
      if (edit != nullptr && !edit->isReadOnly() && (edit->focusPolicy() & Qt::TabFocus) != 0) {
        return edit;
      }
      if (QLineEdit* inner = field(widget)) {
        return inner;
      }
    }
    return nullptr;
  };
  if (QLineEdit* edit = field(this)) {
    edit->setFocus(Qt::PopupFocusReason);
    edit->selectAll();
    return;
  }
  std::function<QWidget*(const QObject*, bool)> find = [&](const QObject* owner,
                                                           bool tabStop) -> QWidget* {
    for (KControl* control : KControl::Components(owner)) {
      if (canFocus(control) && (!tabStop || control->TabStop())) {
        return control;
      }
      if (QWidget* inner = find(control, tabStop)) {
        return inner;
      }
    }
    return nullptr;
  };
  QWidget* target = find(this, true);
  if (target == nullptr) {
    target = canFocus(this) ? this : find(this, false);
  }
  if (target != nullptr) {
    target->setFocus(Qt::PopupFocusReason);
  }
}
