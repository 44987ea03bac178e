#pragma once

#include <QString>
#include <cstdint>

#include "platform/kcontrol.h"

class KColorPicker;
class KHintWindow;
class KInnerEdit;
class KPictureSet;

// A colour value 0xRRGGBB edited as six hexadecimal digits, with a caption,
// a rounded entry box and a button beside it that opens the colour panel
// (KColorPicker), placed on the value, in a pop-up below the control;
// opening raises OnEnter and the pop-up closing raises OnExit.
//
// The value follows the text live: every change of the text, typed, pasted
// or set from code, reads it as hexadecimal (its leading hexadecimal
// digits; 0 when there are none) and fires OnChange. Only hexadecimal
// digits can be typed, lower case turning upper case. Enter and leaving the
// edit rewrite the text as six digits. A change in the panel sets the value.
//
// The box is 60 pixels wide unless set (the control 184, as a spin edit),
// so that six digits show whole in the program's font.
class KColorEdit : public KControl {
 public:
  explicit KColorEdit(QObject* owner);
  ~KColorEdit() override;

  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  int EditWith() const { return editWidth_; }
  void SetEditWith(int width);
  int CaptionWith() const { return captionWidth_; }
  void SetCaptionWith(int width);
  // The narrowest caption width that shows the caption whole.
  int CaptionFitWith() const { return captionTextWidth_ + 2; }
  // The caption ends 2 pixels before the entry box; its room is the
  // caption width.
  CaptionPlace CaptionLayout() const override;
  int Value() const { return value_; }
  void SetValue(int value);
  int MaxValue() const { return maxValue_; }
  void SetMaxValue(int value);
  void SetMaxLength(int length);

  KInnerEdit* Edit() const { return edit_; }
  KColorPicker* Picker() const { return picker_; }
  // The pop-up holding the picker, opened below the control by the button.
  KHintWindow* Popup() const { return popup_; }
  bool ButtonHover() const { return hover_; }
  bool ButtonPressed() const { return pressed_; }

  // The button pictures: normal, hover, pressed, disabled.
  static KPictureSet& Buttons();
  // The leading hexadecimal digits of the text as a number, 0 when none.
  static int ReadHex(const QString& text);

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
  void WriteText();
  bool EditKeyPress(QChar& c);
  void EditChange();
  void EditEnter();
  void EditExit();
  void PickerChange();
  // The pop-up closed: the control counts as left.
  void PopupHide();

  bool hover_ = false;
  bool pressed_ = false;
  KHintWindow* popup_ = nullptr;
  KColorPicker* picker_ = nullptr;
  int value_ = 0;
  int editWidth_ = 60;
  int captionWidth_ = 100;
  KInnerEdit* edit_ = nullptr;
  QString caption_;
  int captionTextWidth_ = 0;
  bool editFocused_ = false;
  int maxValue_ = 0xFFFFFF;
};
