#pragma once

#include <QString>
#include <QTimer>
#include <cstdint>

#include "platform/kcontrol.h"

class KInnerEdit;

// The floating-point twin of KSpinEdit: the same caption, box, arrows,
// repeat and drag, for a single-precision value shown with three decimals
// and a point ("1234.568"), whatever the locale.
//
// Typed text commits on Enter, leaving the edit or an arrow press, with a
// comma read as the decimal point (a comma can only be pasted). Text that
// is no finite number ("nan" and "inf" included) commits as the current
// value and is rewritten. Changes smaller than 1e-7 are ignored, from code
// and from the user alike.
//
// An arrow steps by a hundredth of the value's magnitude, at least 0.01 and
// at most 5, computed at the press.
class KFloatSpinEdit : public KControl {
 public:
  explicit KFloatSpinEdit(QObject* owner);
  ~KFloatSpinEdit() override;

  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  int EditWith() const { return editWidth_; }
  void SetEditWith(int width);
  int CaptionWith() const { return captionWidth_; }
  void SetCaptionWith(int width);
  float Value() const { return value_; }
  void SetValue(float value);
  float MaxValue() const { return maxValue_; }
  void SetMaxValue(float value);
  float MinValue() const { return minValue_; }
  void SetMinValue(float value);
  void SetMaxLength(int length);

  KInnerEdit* Edit() const { return edit_; }
  bool HoverUp() const { return hoverUp_; }
  bool HoverDown() const { return hoverDown_; }
  bool PressedUp() const { return pressedUp_; }
  bool PressedDown() const { return pressedDown_; }
  bool Dragging() const { return dragging_; }
  float Step() const { return step_; }
  // The repeat of a held arrow: one tick (the timer's handler), whether the
  // timer runs and its current wait in ms.
  void RepeatTimer();
  bool Repeating() const { return timer_.isActive(); }
  int RepeatInterval() const { return timer_.interval(); }

  // The value as the edit shows it.
  static QString Format(float value);

 protected:
  void Paint(KCanvas& canvas) override;
  void MouseDown(KMouseButton button, int shift, int x, int y) override;
  void MouseMove(int shift, int x, int y) override;
  void MouseUp(KMouseButton button, int shift, int x, int y) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void EnabledChanged() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Resize();
  bool InUp(int x, int y) const;
  bool InDown(int x, int y) const;
  void UpdateText();
  void CommitText();
  void ChangeValue(double value);
  void ComputeStep();
  void StepUp(std::int64_t n);
  void StepDown(std::int64_t n);
  bool Clamp();
  bool EditKeyPress(QChar& c);
  void EditEnter();
  void EditExit();

  QTimer timer_;
  bool hoverUp_ = false;
  bool pressedUp_ = false;
  bool hoverDown_ = false;
  bool pressedDown_ = false;
  bool dragging_ = false;
  int lastDragY_ = 0;
  float value_ = 0;
  int editWidth_ = 60;
  int captionWidth_ = 100;
  KInnerEdit* edit_ = nullptr;
  QString caption_;
  int captionTextWidth_ = 0;
  bool editFocused_ = false;
  float maxValue_ = 99999;
  float minValue_ = -99999;
  float step_ = 0;
  bool repeatUp_ = false;
};
