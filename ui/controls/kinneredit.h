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
// Focus: while the edit has the keyboard focus the single-key shortcuts of
// the main window are suspended, so typed digits and letters reach it; they
// come back on every way the focus leaves (Tab, a click elsewhere, the
// window losing the activation, the edit or its control being hidden or
// deleted). OnEnter and OnExit tell the focus moving within the window: a
// window that loses the activation and gets it back does not leave the
// edit.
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
  // Off: the focus leaves the shortcuts alone (an edit in a dialog that
  // shows or changes the main window's shortcuts). On at first.
  void SetSuspendWhileFocused(bool on);
  // Whether the focus is in the edit as OnEnter and OnExit tell it.
  bool Entered() const { return entered_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  std::optional<KSuspendedShortcuts> suspension_;
  std::uint32_t text_ = 0;
  std::uint32_t background_ = 0;
  bool suspendWhileFocused_ = true;
  bool entered_ = false;
  bool quiet_ = false;
  int maxLength_ = 32767;
  int lengthBefore_ = 0;  // of the text before the edit being checked
};
