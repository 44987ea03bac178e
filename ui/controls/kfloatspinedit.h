#pragma once

#include <QString>
#include <cstdint>

#include "ui/controls/kspineditbase.h"

// The floating-point twin of KSpinEdit: the same caption, box, arrows,
// repeat and drag, for a single-precision value shown with three decimals
// and a point ("1234.568"), whatever the locale.
//
// Typed text commits on Enter, leaving the edit or an arrow press. One
// minus sign and one decimal separator can be typed, counted in the text
// beside the selection that the key types over; the point, the comma and
// the decimal mark of the user's locale all separate the decimals. The text
// the value shows, untouched, commits nothing: the value stays as it was
// set, not rounded to the three decimals. Text that is no finite number
// ("nan" and "inf" included) commits as the current value and is
// rewritten. Changes smaller than 1e-7 are ignored, from code and from the
// user alike.
//
// An arrow steps by a hundredth of the value's magnitude, at least 0.01 and
// at most 5, computed at the press. As the step is measured anew at every
// press, steps up and as many down need not add up to nothing (1.000 goes
// up to 1.010 and back down by 0.0101): a step of an entry (arrows, wheel,
// keys, drag) that lands on a value shown as the one the entry began with
// lands on that value itself, so that an entry brought back to where it
// began is no change.
//
// The box is 72 pixels wide unless set (the control 196), so that the
// widest value, "-99999.000", shows whole in the program's font.
class KFloatSpinEdit : public KSpinEditBase {
 public:
  explicit KFloatSpinEdit(QObject* owner);
  ~KFloatSpinEdit() override;

  void SetEditWith(int width);
  void SetCaptionWith(int width);
  float Value() const { return value_; }
  void SetValue(float value);
  // The value as it is (clamped), also one within 1e-7 of the current
  // value, which SetValue leaves as it was: a field loaded with an object's
  // value that is written back whole with the fields the user changed.
  void SetValueExactly(float value);
  float MaxValue() const { return maxValue_; }
  void SetMaxValue(float value);
  float MinValue() const { return minValue_; }
  void SetMinValue(float value);

  float Step() const { return step_; }

  // The value as the edit shows it.
  static QString Format(float value);
  // Whether the two values show alike, a zero shown with a sign ("-0.000")
  // as one without.
  static bool ShownAlike(float a, float b);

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
  void EntryBegins() override { entryStart_ = value_; }
  void Refresh() override;

 private:
  double Clamped(double value) const;
  void ChangeValue(double value);
  // A step to the value, the entry's start where it shows as that.
  void StepTo(double value);
  bool Clamp();

  float value_ = 0;
  float maxValue_ = 99999;
  float minValue_ = -99999;
  float step_ = 0;
  float entryStart_ = 0;
};
