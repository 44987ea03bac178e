#pragma once

#include <QString>
#include <cstdint>

#include "ui/controls/kspineditbase.h"

// The integer value editor: a caption on the left (or above), a rounded
// entry box with a text edit, and an up and a down arrow at the right edge
// of the box.
//
// The value changes only on a commit: Enter, leaving the edit, or an arrow
// press (which commits the typed text first, then steps). OnChange fires on
// each commit that changes the value; setting the value or a bound from
// code fires nothing. The text the value shows, untouched, commits nothing.
// Digits, one minus sign and one decimal separator (the point, the comma or
// the locale's mark) can be typed, the sign and the separator counted in
// the text beside the selection that the key types over; a number with
// decimals commits at its nearest whole value (2.5 gives 3), so no typed
// separator is ever lost. Text that is no number commits as the current
// value and is rewritten.
//
// An arrow steps by |value| / 100, at least 1 and at most 5, computed at
// the press. Held, it repeats after 500 ms, the waits halving down to 50 ms;
// moving the mouse while it is held stops the repeat and steps once per
// pixel, up adding and down subtracting. Values are clamped to
// [MinValue, MaxValue] (the lower bound first).
class KSpinEdit : public KSpinEditBase {
 public:
  explicit KSpinEdit(QObject* owner);
  ~KSpinEdit() override;

  // Fires after Enter committed the text.
  KNotifyEvent OnEnterKeyPressed;

  void SetEditWith(int width);
  void SetCaptionWith(int width);
  int Value() const { return value_; }
  void SetValue(int value);
  int MaxValue() const { return maxValue_; }
  void SetMaxValue(int value);
  int MinValue() const { return minValue_; }
  void SetMinValue(int value);
  bool TopCaption() const { return topCaption_; }
  void SetTopCaption(bool top);
  // Above the entry box, the caption is centred over the whole control.
  CaptionPlace CaptionLayout() const override;
  std::uint32_t FgdColor() const { return faceColor_; }
  void SetFgdColor(std::uint32_t color);

  int Step() const { return step_; }

 protected:
  void Paint(KCanvas& canvas) override;
  void Resize() override;
  bool InUp(int x, int y) const override;
  bool InDown(int x, int y) const override;
  void UpdateText() override;
  void CommitText() override;
  void ComputeStep() override;
  void StepUp(std::int64_t n) override;
  void StepDown(std::int64_t n) override;
  void EnterPressed() override;
  void Refresh() override;

 private:
  int BoxLeft() const;
  int BoxTop() const;
  int ArrowLeft() const;
  void ChangeValue(std::int64_t value);
  void Clamp();

  int value_ = 0;
  std::uint32_t faceColor_ = 0x454545;
  bool topCaption_ = false;
  int maxValue_ = 99999;
  int minValue_ = -99999;
  int step_ = 0;
};
