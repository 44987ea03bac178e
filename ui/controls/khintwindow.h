#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWindow;

#include "platform/kcanvas.h"
#include "platform/kcontrol.h"

// The dark pop-up panel that drop-down lists, the colour picker and the
// small editing pop-ups put their content on: a frameless tool window over
// its parent's window that opens beside a point or below its parent, keeps
// inside the desktop, and closes by itself (raising OnHide) when the user
// clicks outside it or activates another window, unless auto-hide was
// turned off. Showing it never takes the activation from the main window,
// and it does not grab the mouse.
class KHintWindow : public KControl {
 public:
  explicit KHintWindow(QObject* owner);
  ~KHintWindow() override;

  void DisableAutoHide() { autoHide_ = false; }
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
  // The user went elsewhere: the pop-up closes while auto-hide is on.
  void Deactivated();
  // The widget or window is the pop-up, inside it, or a window opened from
  // inside it (a pop-up of its content).
  bool Holds(const QWidget* widget) const;
  bool Holds(const QWindow* window) const;

  bool autoHide_ = true;
};
