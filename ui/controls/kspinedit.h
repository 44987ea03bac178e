#pragma once

#include <QString>
#include <QTimer>
#include <cstdint>

#include "platform/kcontrol.h"

class KInnerEdit;
class KPictureSet;

// The integer value editor: a caption on the left (or above), a rounded
// entry box with a text edit, and an up and a down arrow at the right edge
// of the box.
//
// The value changes only on a commit: Enter, leaving the edit, or an arrow
// press (which commits the typed text first, then steps). OnChange fires on
// each commit that changes the value; setting the value or a bound from
// code fires nothing. Text that is not an integer commits as the current
// value and is rewritten. Only digits can be typed (no minus sign: negative
// values come from the arrows, dragging or pasting).
//
// An arrow steps by |value| / 100, at least 1 and at most 5, computed at
// the press. Held, it repeats after 500 ms, the waits halving down to 50 ms;
// moving the mouse while it is held stops the repeat and steps once per
// pixel, up adding and down subtracting. Values are clamped to
// [MinValue, MaxValue] (the lower bound first).
class KSpinEdit : public KControl {
 public:
  explicit KSpinEdit(QObject* owner);
  ~KSpinEdit() override;

  // Fires after Enter committed the text.
  KNotifyEvent OnEnterKeyPressed;

  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  int EditWith() const { return editWidth_; }
  void SetEditWith(int width);
  int CaptionWith() const { return captionWidth_; }
  void SetCaptionWith(int width);
  int Value() const { return value_; }
  void SetValue(int value);
  int MaxValue() const { return maxValue_; }
  void SetMaxValue(int value);
  int MinValue() const { return minValue_; }
  void SetMinValue(int value);
  void SetMaxLength(int length);
  bool TopCaption() const { return topCaption_; }
  void SetTopCaption(bool top);
  std::uint32_t FgdColor() const { return faceColor_; }
  void SetFgdColor(std::uint32_t color);

  KInnerEdit* Edit() const { return edit_; }
  bool HoverUp() const { return hoverUp_; }
  bool HoverDown() const { return hoverDown_; }
  bool PressedUp() const { return pressedUp_; }
  bool PressedDown() const { return pressedDown_; }
  bool Dragging() const { return dragging_; }
  int Step() const { return step_; }
  // The repeat of a held arrow: one tick (the timer's handler), whether the
  // timer runs and its current wait in ms.
  void RepeatTimer();
  bool Repeating() const { return timer_.isActive(); }
  int RepeatInterval() const { return timer_.interval(); }

  // The arrow pictures, up then down, each normal, hover, pressed,
  // disabled; shared with the float spin edit.
  static KPictureSet& Arrows();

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
  int BoxLeft() const;
  int BoxTop() const;
  int ArrowLeft() const;
  bool InUp(int x, int y) const;
  bool InDown(int x, int y) const;
  void UpdateText();
  void CommitText();
  void ChangeValue(std::int64_t value);
  void ComputeStep();
  void StepUp(std::int64_t n);
  void StepDown(std::int64_t n);
  void Clamp();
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
  int value_ = 0;
  int editWidth_ = 60;
  int captionWidth_ = 100;
  std::uint32_t faceColor_ = 0x454545;
  KInnerEdit* edit_ = nullptr;
  QString caption_;
  int captionTextWidth_ = 0;
  bool editFocused_ = false;
  bool topCaption_ = false;
  int maxValue_ = 99999;
  int minValue_ = -99999;
  int step_ = 0;
  bool repeatUp_ = false;
};
