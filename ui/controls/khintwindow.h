#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QKeyEvent;
class QWindow;

#include "platform/kcanvas.h"
#include "platform/kcontrol.h"

// The dark pop-up panel that drop-down lists, the colour picker and the
// small editing pop-ups put their content on: a frameless tool window over
// its parent's window that opens beside a point or below its parent, keeps
// inside the desktop, and closes by itself (raising OnHide) when the user
// clicks outside it or activates another window, unless auto-hide was
// turned off. It does not grab the mouse.
//
// The keyboard: opening, the pop-up takes the activation, so that its keys
// are its own with a window manager or without one, and gives the focus to
// its first text field with the text selected (else to its first tab stop,
// else to itself). Esc pressed anywhere in it closes it (a field's typing
// not yet applied taken back first); Enter, once the focused control has
// had the key (a field commits what was typed), runs OnApply, the pop-up's
// own command. Closing, it first takes the focus from its controls, so
// that an entry in one of them ends while the pop-up is still there, and
// hands the activation back to its window.
class KHintWindow : public KControl {
 public:
  explicit KHintWindow(QObject* owner);
  ~KHintWindow() override;

  // The pop-up's command that Enter runs (rename, clone, apply); none: Enter
  // is left to the focused control.
  KNotifyEvent OnApply;

  void DisableAutoHide() { autoHide_ = false; }
  // True from the opening until the pop-up is the active window: an
  // activation of its window that comes meanwhile (handed back by a pop-up
  // that closed just before) comes before the pop-up's own and must not
  // close it.
  bool TakingActivation() const { return activating_ && isVisible(); }
  bool AutoHide() const { return autoHide_; }
  // Hides a shown pop-up and raises OnHide; nothing when it is hidden.
  void HideWindow();
  // Opens at the point of the parent's client area, to the left of it or
  // above it where the desktop has no room.
  void ShowAt(int x, int y);
  // Opens under the parent, above it or shifted left where the desktop has
  // no room.
  virtual void ShowBelowParent();

  // Where the pop-up of the size opens, on the screen, by the desktop's
  // rectangle (the last 10 pixels at its right and bottom are kept free).
  static QPoint PlaceAt(QPoint point, QSize size, const QRect& desktop);
  static QPoint PlaceBelow(QPoint parentOrigin, int parentHeight, QSize size, const QRect& desktop);

 protected:
  void Paint(KCanvas& canvas) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Open(QPoint topLeft);
  void FocusContent();
  // Esc and Enter pressed on a control of the pop-up's own window (not of a
  // pop-up opened from its content, which has its own).
  bool PopupKey(QWidget* widget, QKeyEvent& key);
  // The user went elsewhere: the pop-up closes while auto-hide is on.
  void Deactivated();
  // The widget or window is the pop-up, inside it, or a window opened from
  // inside it (a pop-up of its content).
  bool Holds(const QWidget* widget) const;
  bool Holds(const QWindow* window) const;

  bool autoHide_ = true;
  // A key handed on to the focused control by PopupKey.
  bool forwarding_ = false;
  bool activating_ = false;
};
