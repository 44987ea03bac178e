#pragma once

#include <QLineEdit>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/kshortcutsuspension.h"

// The borderless text edit inside the spin and colour edits.
//
// Keys: every typed character goes to OnKeyPress first as its character
// code (Enter 13, Backspace 8, Ctrl+A 1 ... Ctrl+Z 26, Esc 27, else the
// character typed), which may change it or refuse it (false: the key is
// dropped). Keys without a character (the arrows, Delete, Home, End, Tab)
// go to OnKeyDown as Qt's key, which takes them (true) or leaves them to
// the edit.
//
// Enter: once the key was handled (OnKeyPress had it first), the text is
// applied, and the edit's own undo starts afresh from it.
//
// Shortcuts: the edit claims the keys it uses before the main window's
// shortcuts see them (Qt's shortcut override): the typing keys and its
// editing keys, copy and paste, and undo and redo while it has typing of
// its own to take back or bring again (an edit whose filter drops Ctrl+Z
// never claims them). A key it does not claim (Ctrl+S, Ctrl+Z after Enter)
// is left to the window's command.
//
// Focus: while the edit has the keyboard focus the single-key shortcuts of
// the main window are suspended, so typed digits and letters reach it; they
// come back on every way the focus leaves (Tab, a click elsewhere, the
// window losing the activation, the edit or its control being hidden or
// deleted), and are suspended again when the edit shows again with the
// focus still in it. OnEnter and OnExit tell the focus moving within the
// window: a window that loses the activation and gets it back does not
// leave the edit.
//
// OnChange follows every change of the text, typed, pasted or set, except
// through SetTextQuietly.
//
// MaxLength bounds what the user types or pastes (an edit that would make
// the text longer is refused); a text set from code is kept whole, so a
// value never shows cut.
class KInnerEdit : public QLineEdit {
 public:
  explicit KInnerEdit(QWidget* parent);
  ~KInnerEdit() override;

  std::function<bool(QChar& c)> OnKeyPress;
  std::function<bool(int key)> OnKeyDown;
  std::function<void()> OnEnter;
  std::function<void()> OnExit;
  std::function<void()> OnChange;

  // Text and background, class-library colour values (0x00BBGGRR).
  void SetColors(std::uint32_t text, std::uint32_t background);
  std::uint32_t TextColor() const { return text_; }
  std::uint32_t BackgroundColor() const { return background_; }
  // The colours of the control's state: enabled, with the text focused or
  // not, or disabled.
  void SetStateColors(bool enabled, bool focused);

  void SetTextQuietly(const QString& text);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int length) { maxLength_ = length; }
  bool SuspendsShortcuts() const { return suspension_.has_value(); }
  // Off: Ctrl+Z and Ctrl+Shift+Z are never the edit's own (an OnKeyPress
  // that drops them: the spin and colour edits). On at first.
  void SetUndoTyping(bool on) { undoTyping_ = on; }
  // Off: the focus leaves the shortcuts alone (an edit in a dialog that
  // shows or changes the main window's shortcuts). On at first.
  void SetSuspendWhileFocused(bool on);
  // Whether the focus is in the edit as OnEnter and OnExit tell it.
  bool Entered() const { return entered_; }

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void PressKey(QKeyEvent* event);
  // Enter was handled: what was typed is applied.
  void Applied();

  std::optional<KSuspendedShortcuts> suspension_;
  std::uint32_t text_ = 0;
  std::uint32_t background_ = 0;
  bool suspendWhileFocused_ = true;
  bool undoTyping_ = true;
  bool entered_ = false;
  bool quiet_ = false;
  int maxLength_ = 32767;
  int lengthBefore_ = 0;  // of the text before the edit being checked
};
