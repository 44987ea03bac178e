/*
 * Keeps one colour value in step between a hexadecimal text edit and a pop-up colour panel.
 * SetValue, which the panel also uses, writes the text, and the edit's change handler reads the
 * text back into value_ and fires OnChange. Releasing the painted button hands the value to the
 * panel and opens the pop-up, whose hiding counts as leaving the control.
 */
#include "ui/controls/kcoloredit.h"

#include <cstdint>

#include "platform/kcanvas.h"
#include "ui/controls/kcolorpicker.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/kpalette.h"
#include "ui/controls/kpictureset.h"

namespace {

constexpr std::uint32_t BoxPen = 0x575757;

// The one-pixel image only gives the canvas something to measure on; nothing is drawn.
int MeasureText(const QWidget* control, const QString& text) {
  QImage picture(1, 1, QImage::Format_RGB32);
  KCanvas canvas(&picture);
  canvas.SetFont(control->font());
  return canvas.TextWidth(text);
}

}  // namespace

KPictureSet& KColorEdit::Buttons() {
  static KPictureSet buttons({10110, 10111, 10112, 10113});
  return buttons;
}

KColorEdit::KColorEdit(QObject* owner) : KControl(owner) {
  resize(captionWidth_ + editWidth_ + 24, 22);
  SetTabStop(false);  // the edit takes the focus
  Buttons().Load();
  edit_ = new KInnerEdit(this);
  edit_->SetColors(KPalette::NormalText, KPalette::EditBackground);
  // The starting text matches the initial value_ of 0 and is set before OnChange is attached
  // below.
  edit_->SetTextQuietly("000000");
  edit_->SetMaxLength(6);
  edit_->OnKeyPress = [this](QChar& c) { return EditKeyPress(c); };
  // Its filter drops Ctrl+Z: undo is the window's.
  edit_->SetUndoTyping(false);
  edit_->OnEnter = [this] { EditEnter(); };
  edit_->OnExit = [this] { EditExit(); };
  edit_->OnChange = [this] { EditChange(); };
  popup_ = new KHintWindow(this);
  popup_->OnHide = [this](KControl*) { PopupHide(); };
  popup_->OnExit = [](KControl*) {};
  picker_ = new KColorPicker(popup_);
  // Attached once the picker is built, so the ApplyHSV call in the picker's constructor does not
  // reach SetValue.
  picker_->OnChange = [this](KControl*) { PickerChange(); };
  picker_->move(10, 10);
  // Leaves a margin of 10 pixels round the picker: 300 x 200 gives a pop-up of 320 x 220.
  popup_->SetBounds(popup_->Left(), popup_->Top(), picker_->Width() + 20, picker_->Height() + 20);
  Resize();
}

KColorEdit::~KColorEdit() {
  delete edit_;
  edit_ = nullptr;
  // The picker goes before the pop-up it was created in; a pop-up deleted first would take its
  // child along and leave picker_ dangling.
  delete picker_;
  picker_ = nullptr;
  delete popup_;
  popup_ = nullptr;
}

int KColorEdit::ReadHex(const QString& text) {
  std::uint32_t value = 0;
  int digits = 0;
  for (QChar c : text) {
    const int d = c >= u'0' && c <= u'9'   ? c.unicode() - '0'
                  : c >= u'A' && c <= u'F' ? c.unicode() - 'A' + 10
                  : c >= u'a' && c <= u'f' ? c.unicode() - 'a' + 10
                                           : -1;
    // Eight digits fill 32 bits, so reading stops there or at the first other character: "12G4"
    // gives 0x12, which is 18.
    if (d < 0 || digits == 8) {
      break;
    }
    value = value * 16 + static_cast<std::uint32_t>(d);
    ++digits;
  }
  return static_cast<int>(value);
}

void KColorEdit::SetCaption(const QString& caption) {
  caption_ = caption;
  captionTextWidth_ = MeasureText(this, caption);
  update();
}

void KColorEdit::SetCaptionWith(int width) {
  captionWidth_ = width;
  resize(captionWidth_ + editWidth_ + 24, height());
  // Places the edit at once, since Qt holds back a hidden widget's resize event until it is shown.
  Resize();
}

void KColorEdit::SetEditWith(int width) {
  editWidth_ = width;
  resize(captionWidth_ + editWidth_ + 24, height());
  Resize();
}

void KColorEdit::WriteText() {
  // Through the change handler: the text changing is announced.
  edit_->setText(QString::asprintf("%06X", static_cast<unsigned>(value_)));
}

void KColorEdit::SetValue(int value) {
  // Compared before the limits are applied, so setting the current value again neither rewrites
  // the text nor fires OnChange.
  if (value == value_) {
    return;
  }
  // With the default limit 0x1000000 becomes 0xFFFFFF, and -1 becomes 0. value_ is set before the
  // text, so the change handler reads back the same number.
  value_ = value < 0 ? 0 : value > maxValue_ ? maxValue_ : value;
  WriteText();
}

void KColorEdit::SetMaxValue(int value) {
  maxValue_ = value;
  if (value_ > maxValue_) {
    value_ = maxValue_;
    WriteText();
  }
}

void KColorEdit::SetMaxLength(int length) { edit_->SetMaxLength(length); }

void KColorEdit::resizeEvent(QResizeEvent* event) {
  KControl::resizeEvent(event);
  Resize();
}

void KColorEdit::Resize() {
  // edit_ is null until the constructor makes it and again once the destructor has deleted it.
  if (edit_ != nullptr) {
    edit_->setGeometry(captionWidth_ + 2, 4, editWidth_ - 4, height() - 6);
  }
}

void KColorEdit::Paint(KCanvas& canvas) {
  const bool enabled = isEnabled();
  canvas.SetBrushColor(KPalette::Background);
  canvas.FillRect(KRect{0, 0, width(), height()});
  const int state = !enabled ? 3 : pressed_ ? 2 : hover_ ? 1 : 0;
  // The button starts 4 pixels inside the box and is drawn first, so that the box covers the
  // overlap: by default the button starts at 156 and the box ends at 160.
  canvas.Draw(captionWidth_ + editWidth_ - 4, 0, Buttons()[state]);
  canvas.SetPenColor(BoxPen);
  canvas.SetBrushColor(enabled ? KPalette::EditBackground : KPalette::EditBackgroundDisabled);
  canvas.RoundRect(KRect{captionWidth_, 0, captionWidth_ + editWidth_, height()}, 10, 10);
  canvas.SetBrushColor(KPalette::Background);
  canvas.SetFontColor(!enabled       ? KPalette::DisabledText
                      : editFocused_ ? KPalette::FocusedText
                                     : KPalette::NormalText);
  const QRect cell = CaptionLayout().cell;
  canvas.TextOut(cell.x(), cell.y(), caption_);
}

KControl::CaptionPlace KColorEdit::CaptionLayout() const {
  return LeftColumnCaption(caption_, captionWidth_, captionTextWidth_);
}

bool KColorEdit::EditKeyPress(QChar& c) {
  const int code = c.unicode();
  if (code == 13) {
    value_ = ReadHex(edit_->text());
    WriteText();
    return false;
  }
  if (c >= u'a' && c <= u'f') {
    // c is a reference, so the edit gets the capital letter in place of the typed one.
    c = c.toUpper();
    return true;
  }
  // Besides digits these let through the control codes of Backspace, Ctrl+A, Ctrl+C, Ctrl+V and
  // Ctrl+X.
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || code == 8 || code == 1 ||
         code == 3 || code == 22 || code == 24;
}

void KColorEdit::EditChange() {
  // The text is left as typed here: "1F" sets the value to 31 and becomes "00001F" only on Enter
  // or on leaving the edit.
  value_ = ReadHex(edit_->text());
  if (OnChange) {
    OnChange(this);
  }
}

void KColorEdit::EditEnter() {
  editFocused_ = true;
  edit_->SetColors(KPalette::FocusedText, edit_->BackgroundColor());
  update();
}

void KColorEdit::EditExit() {
  editFocused_ = false;
  edit_->SetColors(KPalette::NormalText, edit_->BackgroundColor());
  value_ = ReadHex(edit_->text());
  WriteText();
  update();
}

void KColorEdit::PickerChange() { SetValue(picker_->GetColor()); }

void KColorEdit::MouseDown(KMouseButton button, int, int x, int y) {
  if (button != KMouseButton::Left || !isEnabled()) {
    return;
  }
  edit_->setFocus(Qt::MouseFocusReason);
  if (y >= 0 && y < 22 && x > captionWidth_ + editWidth_) {
    pressed_ = true;
    update();
  } else if (pressed_) {
    pressed_ = false;
    update();
  }
}

void KColorEdit::MouseMove(int, int x, int y) {
  if (!isEnabled()) {
    return;
  }
  const bool over = y >= 0 && y <= 21 && x > captionWidth_ + editWidth_;
  if (over != hover_) {
    hover_ = over;
    update();
  }
}

void KColorEdit::MouseUp(KMouseButton button, int, int x, int y) {
  if (button != KMouseButton::Left || !isEnabled() || !pressed_) {
    return;
  }
  pressed_ = false;
  update();
  picker_->SetColor(value_);  // feeds the panel's colour back at once
  if (y >= 0 && y < 22 && x > captionWidth_ + editWidth_ && x < width()) {
    // Answered by the DoExit in PopupHide when the pop-up closes.
    DoEnter();
    popup_->ShowBelowParent();
  }
}

void KColorEdit::PopupHide() { DoExit(); }

void KColorEdit::MouseEnter() {
  if (isEnabled()) {
    update();
  }
}

void KColorEdit::MouseLeave() {
  if (isEnabled()) {
    hover_ = false;
    update();
  }
}

void KColorEdit::EnabledChanged() {
  // The mouse handlers ignore a disabled control, so a press or hover left set here would not be
  // cleared by a later release or leave.
  pressed_ = false;
  hover_ = false;
  if (edit_ != nullptr) {
    edit_->SetStateColors(isEnabled(), editFocused_);
  }
  update();
}
