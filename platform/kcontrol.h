#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/kmousebutton.h"
#include "platform/kalignment.h"

class KCanvas;
class KControl;

// An event of a control: the control that raised it.
using KNotifyEvent = std::function<void(KControl* sender)>;

// The mouse buttons and keys held with an event, and whether a press is the
// second of a double click.
struct KShiftState {
  static constexpr int Shift = 1;
  static constexpr int Alt = 2;
  static constexpr int Ctrl = 4;
  static constexpr int Left = 8;
  static constexpr int Right = 16;
  static constexpr int Middle = 32;
  static constexpr int Double = 64;
};

// The base of every own control: a widget that paints itself whole.
//
// Painting: at every paint the control sizes its off-screen picture to its
// own size at the screen's device pixel ratio, calls Paint with a canvas on
// it (sizes stay logical pixels) and copies the picture to the screen in one
// step. The background is never erased first, so nothing flickers. A
// picture that cannot be made paints nothing.
//
// State: hover comes only from the mouse entering and leaving (and only
// while enabled); pressed is the control's own; enabling or disabling
// clears both. Focus and enabled state are asked of Qt.
//
// Ownership: the owner given at construction is also the first parent (a
// widget owner), but the two are kept apart: the owner frees the control
// when it goes, whoever its parent is by then, and Components lists what an
// owner owns in creation order (radio button siblings, pop-ups, the walks
// by name).
//
// Mouse: the handlers see the class library's order, a press, its release,
// the double click, then the second press with KShiftState::Double, and its
// release. The release goes to the control that was pressed even outside
// it. The wheel reports its delta (120 a notch, negative toward the user).
//
// Focus: OnEnter and OnExit (DoEnter, DoExit) come to the focused control
// and to every own control around it, when the focus enters or leaves it or
// any control inside it: leaving, the innermost first; entering, the
// outermost first. A focus that goes to another application and comes back
// changes nothing.
class KControl : public QWidget {
 public:
  explicit KControl(QObject* owner);
  ~KControl() override;

  QObject* Owner() const { return owner_; }
  // The controls this object owns, in creation order.
  static std::vector<KControl*> Components(const QObject* owner);

  // The control's events; each control raises those its class publishes.
  KNotifyEvent OnClick;
  KNotifyEvent OnDblClick;
  KNotifyEvent OnChange;
  KNotifyEvent OnEnter;
  KNotifyEvent OnExit;
  KNotifyEvent OnHide;

  bool Hover() const { return hover_; }
  bool Pressed() const { return pressed_; }
  void SetHover(bool hover) { hover_ = hover; }
  void SetPressed(bool pressed) { pressed_ = pressed; }
  bool Enabled() const { return isEnabled(); }
  void SetEnabled(bool enabled) { setEnabled(enabled); }
  bool Focused() const { return hasFocus(); }
  bool TabStop() const { return focusPolicy() != Qt::NoFocus; }
  void SetTabStop(bool on);

  void Invalidate() { update(); }
  int Left() const { return x(); }
  int Top() const { return y(); }
  int Width() const { return width(); }
  int Height() const { return height(); }
  void SetBounds(int left, int top, int width, int height);
  void SetLeft(int left) { SetBounds(left, y(), width(), height()); }
  void SetTop(int top) { SetBounds(x(), top, width(), height()); }
  void SetWidth(int width) { SetBounds(x(), y(), width, height()); }
  void SetHeight(int height) { SetBounds(x(), y(), width(), height); }

  KAlign Align() const { return KAlignment::Align(this); }
  void SetAlign(KAlign align) { KAlignment::SetAlign(this, align); }
  int Anchors() const { return KAlignment::Anchors(this); }
  void SetAnchors(int anchors) { KAlignment::SetAnchors(this, anchors); }
  KMargins Margins() const { return KAlignment::Margins(this); }
  void SetMargins(const KMargins& margins) { KAlignment::SetMargins(this, margins); }

  // Paints the off-screen picture at the ratio (the screen's when 0) without
  // showing it, and returns it; the last painted picture otherwise.
  const QImage& PaintPicture(qreal ratio = 0);
  const QImage& Picture() const { return picture_; }

  // A wheel delta in notches, truncated toward zero (-240 is -2).
  static int WheelNotches(int delta) { return delta / 120; }

  // Where the control draws its caption (a label's text, a check box's or
  // an edit's caption, a button's): the text's cell, as wide and high as the
  // text in the control's font, and the room the control keeps for it, both
  // in the control's coordinates. The caption shows whole when the cell
  // lies in the room and the room is seen. Both empty without a caption.
  struct CaptionPlace {
    QRect cell;
    QRect room;
  };
  virtual CaptionPlace CaptionLayout() const { return {}; }

 protected:
  // The place of a caption drawn against the right of a left column of the
  // given width (the edits'): 2 pixels from its edge, 4 from the top; the
  // column over the control's height is its room.
  CaptionPlace LeftColumnCaption(const QString& caption, int columnWidth, int textWidth) const;

  // Draws the control on its picture; the default fills it with the
  // controls' background 0x454545.
  virtual void Paint(KCanvas& canvas);

  virtual void MouseDown(KMouseButton button, int shift, int x, int y);
  virtual void MouseMove(int shift, int x, int y);
  virtual void MouseUp(KMouseButton button, int shift, int x, int y);
  virtual void DblClick();
  // True when the control took the wheel (it then goes no further).
  virtual bool MouseWheel(int delta, int shift, int x, int y);
  // Qt's key and the shift state.
  virtual void KeyDown(int key, int shift);
  virtual void KeyUp(int key, int shift);
  // The standard reactions: hover set or cleared and a repaint, only while
  // enabled.
  virtual void MouseEnter();
  virtual void MouseLeave();
  // After the enabled state changed (hover and pressed already cleared).
  virtual void EnabledChanged();
  // The focus entered or left this control or one inside it. DoEnter
  // repaints and raises OnEnter; DoExit clears pressed, repaints and raises
  // OnExit.
  virtual void DoEnter();
  virtual void DoExit();

  // The press and release of the clickable controls (push button, check
  // box, radio button): only the left button, and only while enabled,
  // presses: the control takes the focus when it is a tab stop, sets
  // pressed and repaints (PressByMouse is then true). The left button's
  // release while enabled clears pressed and repaints; ReleaseByMouse is
  // true when the control is to act, the release lying inside it.
  bool PressByMouse(KMouseButton button);
  bool ReleaseByMouse(KMouseButton button, int x, int y);
  // The same with the Space key: PressBySpace sets pressed; ReleaseBySpace
  // clears it and tells whether pressed had been set. Both false for other
  // keys and while disabled.
  bool PressBySpace(int key);
  bool ReleaseBySpace(int key);

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  friend class KControlFocus;
  bool Render(qreal ratio);

  QObject* owner_;
  QImage picture_;
  bool hover_ = false;
  bool pressed_ = false;
};
