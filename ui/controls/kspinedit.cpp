#include "ui/controls/kspinedit.h"

#include <algorithm>
#include <cstdlib>

#include "platform/kcanvas.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/kpalette.h"
#include "ui/controls/kpictureset.h"

namespace {

constexpr std::uint32_t BoxPen = 0x575757;
constexpr int ArrowHeight = 11;

// The caption's width in pixels with the control's font, as its canvas
// measures it.
int MeasureText(const QWidget* control, const QString& text) {
  QImage picture(1, 1, QImage::Format_RGB32);
  KCanvas canvas(&picture);
  canvas.SetFont(control->font());
  return canvas.TextWidth(text);
}

}  // namespace

KPictureSet& KSpinEdit::Arrows() {
  static KPictureSet arrows({10000, 10001, 10002, 10003, 10004, 10005, 10006, 10007},
                            KPictureSet::Fixed, 0xBA00FF);
  return arrows;
}

KSpinEdit::KSpinEdit(QObject* owner) : KControl(owner) {
  resize(captionWidth_ + editWidth_ + 24, 22);
  SetTabStop(false);  // the edit takes the focus
  timer_.setInterval(500);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { RepeatTimer(); });
  Arrows().Load();
  edit_ = new KInnerEdit(this);
  edit_->SetColors(KPalette::NormalText, KPalette::EditBackground);
  edit_->SetTextQuietly("0");
  edit_->SetMaxLength(9);
  edit_->OnKeyPress = [this](QChar& c) { return EditKeyPress(c); };
  edit_->OnEnter = [this] { EditEnter(); };
  edit_->OnExit = [this] { EditExit(); };
  Resize();
}

KSpinEdit::~KSpinEdit() {
  timer_.stop();
  delete edit_;
  edit_ = nullptr;
}

void KSpinEdit::SetCaption(const QString& caption) {
  caption_ = caption;
  captionTextWidth_ = MeasureText(this, caption);
  update();
}

void KSpinEdit::SetCaptionWith(int width) {
  captionWidth_ = width;
  SetEditWith(editWidth_);
}

void KSpinEdit::SetEditWith(int width) {
  editWidth_ = width;
  if (topCaption_) {
    resize(std::max(captionWidth_, editWidth_ + 24), 38);
  } else {
    resize(captionWidth_ + editWidth_ + 24, 22);
  }
  Resize();
}

void KSpinEdit::SetTopCaption(bool top) {
  topCaption_ = top;
  SetEditWith(editWidth_);
}

void KSpinEdit::SetValue(int value) {
  if (value == value_) {
    return;
  }
  value_ = value;
  Clamp();
  UpdateText();
}

void KSpinEdit::SetMaxValue(int value) {
  maxValue_ = value;
  const int before = value_;
  Clamp();
  if (value_ != before) {
    UpdateText();
  }
}

void KSpinEdit::SetMinValue(int value) {
  minValue_ = value;
  const int before = value_;
  Clamp();
  if (value_ != before) {
    UpdateText();
  }
}

void KSpinEdit::Clamp() {
  if (value_ < minValue_) {
    value_ = minValue_;
  }
  if (value_ > maxValue_) {
    value_ = maxValue_;
  }
}

void KSpinEdit::SetMaxLength(int length) { edit_->SetMaxLength(length); }

void KSpinEdit::SetFgdColor(std::uint32_t color) {
  faceColor_ = color;
  update();
}

void KSpinEdit::resizeEvent(QResizeEvent* event) {
  KControl::resizeEvent(event);
  Resize();
}

void KSpinEdit::Resize() {
  if (edit_ == nullptr) {
    return;
  }
  if (topCaption_) {
    edit_->setGeometry((width() - editWidth_ - 24) / 2 + 2, 20, editWidth_ - 4, 16);
  } else {
    edit_->setGeometry(captionWidth_ + 2, 4, editWidth_ - 4, 16);
  }
}

int KSpinEdit::BoxLeft() const {
  return topCaption_ ? (width() - editWidth_ - 24) / 2 : captionWidth_;
}

int KSpinEdit::BoxTop() const { return topCaption_ ? 16 : 0; }

int KSpinEdit::ArrowLeft() const { return BoxLeft() + editWidth_ - 4; }

bool KSpinEdit::InUp(int x, int y) const {
  const int a = BoxTop();
  const int l = ArrowLeft();
  return a <= y && y < a + ArrowHeight && l < x && x < l + 24;
}

bool KSpinEdit::InDown(int x, int y) const {
  const int a = BoxTop();
  const int l = ArrowLeft();
  return a + ArrowHeight <= y && y < a + 2 * ArrowHeight && l < x && x < l + 24;
}

void KSpinEdit::Paint(KCanvas& canvas) {
  const bool enabled = isEnabled();
  const int a = BoxTop();
  const int b = BoxLeft();
  const int l = ArrowLeft();
  canvas.SetBrushColor(faceColor_);
  canvas.FillRect(KRect{0, 0, width(), height()});
  auto arrow = [&](int first, bool pressed, bool hover) {
    const int state = !enabled ? 3 : pressed || dragging_ ? 2 : hover ? 1 : 0;
    return Arrows()[first + state];
  };
  canvas.Draw(l, a, arrow(0, pressedUp_, hoverUp_));
  canvas.Draw(l, a + ArrowHeight, arrow(4, pressedDown_, hoverDown_));
  canvas.SetPenColor(BoxPen);
  canvas.SetBrushColor(enabled ? KPalette::EditBackground : KPalette::EditBackgroundDisabled);
  canvas.RoundRect(KRect{b, a, b + editWidth_, height()}, 10, 10);
  canvas.SetBrushColor(faceColor_);
  canvas.SetFontColor(!enabled       ? KPalette::DisabledText
                      : editFocused_ ? KPalette::FocusedText
                                     : KPalette::NormalText);
  if (topCaption_) {
    canvas.TextOut((width() - captionTextWidth_) / 2, 0, caption_);
  } else {
    canvas.TextOut(captionWidth_ - captionTextWidth_ - 2, 4, caption_);
  }
}

void KSpinEdit::UpdateText() { edit_->SetTextQuietly(QString::number(value_)); }

void KSpinEdit::CommitText() {
  bool ok = false;
  int parsed = edit_->text().toInt(&ok, 10);
  if (!ok) {
    parsed = value_;
  }
  ChangeValue(parsed);
}

void KSpinEdit::ChangeValue(std::int64_t value) {
  // The sum of a value and a count of steps may leave the int range; it is
  // clamped as it stands.
  if (value < minValue_) {
    value = minValue_;
  }
  if (value > maxValue_) {
    value = maxValue_;
  }
  if (value == value_) {
    return;
  }
  value_ = static_cast<int>(value);
  UpdateText();
  if (OnChange) {
    OnChange(this);
  }
}

void KSpinEdit::ComputeStep() {
  const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(value_));
  step_ = static_cast<int>(std::clamp<std::int64_t>(magnitude / 100, 1, 5));
}

void KSpinEdit::StepUp(std::int64_t n) { ChangeValue(value_ + n * step_); }

void KSpinEdit::StepDown(std::int64_t n) { ChangeValue(value_ - n * step_); }

void KSpinEdit::RepeatTimer() {
  timer_.setInterval(std::max(timer_.interval() / 2, 50));
  if (repeatUp_) {
    StepUp(1);
  } else {
    StepDown(1);
  }
}

bool KSpinEdit::EditKeyPress(QChar& c) {
  const int code = c.unicode();
  if (code == 13) {
    CommitText();
    UpdateText();
    if (OnEnterKeyPressed) {
      OnEnterKeyPressed(this);
    }
    return false;
  }
  return (c >= u'0' && c <= u'9') || code == 8 || code == 1 || code == 3 || code == 22 ||
         code == 24;
}

void KSpinEdit::EditEnter() {
  editFocused_ = true;
  edit_->SetColors(KPalette::FocusedText, edit_->BackgroundColor());
  update();
}

void KSpinEdit::EditExit() {
  editFocused_ = false;
  edit_->SetColors(KPalette::NormalText, edit_->BackgroundColor());
  CommitText();
  UpdateText();
  update();
}

void KSpinEdit::MouseDown(KMouseButton button, int, int x, int y) {
  if (button != KMouseButton::Left || !isEnabled()) {
    return;
  }
  edit_->setFocus(Qt::MouseFocusReason);
  const bool up = InUp(x, y);
  if (up || InDown(x, y)) {
    CommitText();
    UpdateText();
    ComputeStep();
    if (up) {
      StepUp(1);
      pressedUp_ = true;
    } else {
      StepDown(1);
      pressedDown_ = true;
    }
    repaint();
    repeatUp_ = up;
    timer_.setInterval(500);
    timer_.start();
  } else if (pressedUp_ || pressedDown_) {
    pressedUp_ = false;
    pressedDown_ = false;
    update();
  }
}

void KSpinEdit::MouseMove(int, int x, int y) {
  if (!isEnabled()) {
    return;
  }
  if (pressedUp_ || pressedDown_) {
    if (!dragging_) {
      timer_.stop();
      dragging_ = true;
    } else {
      StepUp(lastDragY_ - y);
    }
    lastDragY_ = y;
    repaint();
    return;
  }
  const bool up = InUp(x, y);
  const bool down = !up && InDown(x, y);
  if (up != hoverUp_ || down != hoverDown_) {
    hoverUp_ = up;
    hoverDown_ = down;
    update();
  }
}

void KSpinEdit::MouseUp(KMouseButton button, int, int, int) {
  if (button != KMouseButton::Left || !isEnabled()) {
    return;
  }
  timer_.stop();
  if (pressedUp_ || pressedDown_ || dragging_) {
    pressedUp_ = false;
    pressedDown_ = false;
    dragging_ = false;
    update();
  }
}

void KSpinEdit::MouseEnter() {
  if (isEnabled()) {
    update();
  }
}

void KSpinEdit::MouseLeave() {
  if (isEnabled()) {
    hoverUp_ = false;
    hoverDown_ = false;
    update();
  }
}

void KSpinEdit::EnabledChanged() {
  timer_.stop();
  pressedUp_ = false;
  pressedDown_ = false;
  dragging_ = false;
  if (edit_ != nullptr) {
    if (isEnabled()) {
      edit_->SetColors(editFocused_ ? KPalette::FocusedText : KPalette::NormalText,
                       KPalette::EditBackground);
    } else {
      edit_->SetColors(KPalette::DisabledText, KPalette::EditBackgroundDisabled);
    }
  }
  update();
}
