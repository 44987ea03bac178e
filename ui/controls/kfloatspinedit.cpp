#include "ui/controls/kfloatspinedit.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "platform/kcanvas.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/kpalette.h"
#include "ui/controls/kpictureset.h"
#include "ui/controls/kspinedit.h"

namespace {

constexpr std::uint32_t BoxPen = 0x575757;
constexpr int ArrowHeight = 11;
// Differences below this are no change.
constexpr double Epsilon = 1e-7;

int MeasureText(const QWidget* control, const QString& text) {
  QImage picture(1, 1, QImage::Format_RGB32);
  KCanvas canvas(&picture);
  canvas.SetFont(control->font());
  return canvas.TextWidth(text);
}

}  // namespace

KFloatSpinEdit::KFloatSpinEdit(QObject* owner) : KControl(owner) {
  resize(captionWidth_ + editWidth_ + 24, 22);
  SetTabStop(false);  // the edit takes the focus
  timer_.setInterval(500);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { RepeatTimer(); });
  KSpinEdit::Arrows().Load();
  edit_ = new KInnerEdit(this);
  edit_->SetColors(KPalette::NormalText, KPalette::EditBackground);
  edit_->SetTextQuietly(Format(0));
  edit_->SetMaxLength(9);
  edit_->OnKeyPress = [this](QChar& c) { return EditKeyPress(c); };
  edit_->OnEnter = [this] { EditEnter(); };
  edit_->OnExit = [this] { EditExit(); };
  Resize();
}

KFloatSpinEdit::~KFloatSpinEdit() {
  timer_.stop();
  delete edit_;
  edit_ = nullptr;
}

QString KFloatSpinEdit::Format(float value) {
  return QString::asprintf("%.3f", static_cast<double>(value));  // always a point
}

void KFloatSpinEdit::SetCaption(const QString& caption) {
  caption_ = caption;
  captionTextWidth_ = MeasureText(this, caption);
  update();
}

void KFloatSpinEdit::SetCaptionWith(int width) {
  captionWidth_ = width;
  resize(captionWidth_ + editWidth_ + 24, height());
  Resize();
}

void KFloatSpinEdit::SetEditWith(int width) {
  editWidth_ = width;
  resize(captionWidth_ + editWidth_ + 24, height());
  Resize();
}

void KFloatSpinEdit::SetValue(float value) {
  if (std::fabs(static_cast<double>(value_) - value) < Epsilon) {
    return;
  }
  value_ = value;
  Clamp();
  UpdateText();
}

bool KFloatSpinEdit::Clamp() {
  const float before = value_;
  if (value_ < minValue_) {
    value_ = minValue_;
  }
  if (value_ > maxValue_) {
    value_ = maxValue_;
  }
  return value_ != before;
}

void KFloatSpinEdit::SetMaxValue(float value) {
  maxValue_ = value;
  if (Clamp()) {
    UpdateText();
  }
}

void KFloatSpinEdit::SetMinValue(float value) {
  minValue_ = value;
  if (Clamp()) {
    UpdateText();
  }
}

void KFloatSpinEdit::SetMaxLength(int length) { edit_->SetMaxLength(length); }

void KFloatSpinEdit::resizeEvent(QResizeEvent* event) {
  KControl::resizeEvent(event);
  Resize();
}

void KFloatSpinEdit::Resize() {
  if (edit_ != nullptr) {
    edit_->setGeometry(captionWidth_ + 2, 4, editWidth_ - 4, height() - 6);
  }
}

bool KFloatSpinEdit::InUp(int x, int y) const {
  return 0 <= y && y < ArrowHeight && x > captionWidth_ + editWidth_;
}

bool KFloatSpinEdit::InDown(int x, int y) const {
  return ArrowHeight <= y && y < 2 * ArrowHeight && x > captionWidth_ + editWidth_;
}

void KFloatSpinEdit::Paint(KCanvas& canvas) {
  const bool enabled = isEnabled();
  const int l = captionWidth_ + editWidth_ - 4;
  canvas.SetBrushColor(KPalette::Background);
  canvas.FillRect(KRect{0, 0, width(), height()});
  auto arrow = [&](int first, bool pressed, bool hover) {
    const int state = !enabled ? 3 : pressed || dragging_ ? 2 : hover ? 1 : 0;
    return KSpinEdit::Arrows()[first + state];
  };
  canvas.Draw(l, 0, arrow(0, pressedUp_, hoverUp_));
  canvas.Draw(l, ArrowHeight, arrow(4, pressedDown_, hoverDown_));
  canvas.SetPenColor(BoxPen);
  canvas.SetBrushColor(enabled ? KPalette::EditBackground : KPalette::EditBackgroundDisabled);
  canvas.RoundRect(KRect{captionWidth_, 0, captionWidth_ + editWidth_, height()}, 10, 10);
  canvas.SetBrushColor(KPalette::Background);
  canvas.SetFontColor(!enabled       ? KPalette::DisabledText
                      : editFocused_ ? KPalette::FocusedText
                                     : KPalette::NormalText);
  canvas.TextOut(captionWidth_ - captionTextWidth_ - 2, 4, caption_);
}

void KFloatSpinEdit::UpdateText() { edit_->SetTextQuietly(Format(value_)); }

void KFloatSpinEdit::CommitText() {
  // A comma is the decimal point as much as the point is, in any locale.
  QString text = edit_->text();
  text.replace(u',', u'.');
  bool ok = false;
  double parsed = QLocale::c().toDouble(text, &ok);
  if (!ok || !std::isfinite(parsed)) {
    parsed = value_;  // "nan", "inf" and overflowing text are no number
  }
  ChangeValue(parsed);
}

void KFloatSpinEdit::ChangeValue(double value) {
  if (value < minValue_) {
    value = minValue_;
  }
  if (value > maxValue_) {
    value = maxValue_;
  }
  if (std::fabs(static_cast<double>(value_) - value) < Epsilon) {
    return;
  }
  value_ = static_cast<float>(value);
  UpdateText();
  if (OnChange) {
    OnChange(this);
  }
}

void KFloatSpinEdit::ComputeStep() { step_ = std::clamp(std::fabs(value_) * 0.01f, 0.01f, 5.0f); }

void KFloatSpinEdit::StepUp(std::int64_t n) {
  ChangeValue(static_cast<double>(value_) + static_cast<double>(n) * step_);
}

void KFloatSpinEdit::StepDown(std::int64_t n) {
  ChangeValue(static_cast<double>(value_) - static_cast<double>(n) * step_);
}

void KFloatSpinEdit::RepeatTimer() {
  timer_.setInterval(std::max(timer_.interval() / 2, 50));
  if (repeatUp_) {
    StepUp(1);
  } else {
    StepDown(1);
  }
}

bool KFloatSpinEdit::EditKeyPress(QChar& c) {
  const int code = c.unicode();
  if (code == 13) {
    CommitText();
    UpdateText();
    return false;
  }
  if (c == u'-' || c == u'.') {
    return !edit_->text().contains(c);
  }
  return (c >= u'0' && c <= u'9') || code == 8 || code == 1 || code == 3 || code == 22 ||
         code == 24;
}

void KFloatSpinEdit::EditEnter() {
  editFocused_ = true;
  edit_->SetColors(KPalette::FocusedText, edit_->BackgroundColor());
  repaint();
}

void KFloatSpinEdit::EditExit() {
  editFocused_ = false;
  edit_->SetColors(KPalette::NormalText, edit_->BackgroundColor());
  CommitText();
  UpdateText();
  repaint();
}

void KFloatSpinEdit::MouseDown(KMouseButton button, int, int x, int y) {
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
    repaint();
  }
}

void KFloatSpinEdit::MouseMove(int, int x, int y) {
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
    repaint();
  }
}

void KFloatSpinEdit::MouseUp(KMouseButton button, int, int, int) {
  if (button != KMouseButton::Left || !isEnabled()) {
    return;
  }
  timer_.stop();
  if (pressedUp_ || pressedDown_ || dragging_) {
    pressedUp_ = false;
    pressedDown_ = false;
    dragging_ = false;
    repaint();
  }
}

void KFloatSpinEdit::MouseEnter() {
  if (isEnabled()) {
    update();
  }
}

void KFloatSpinEdit::MouseLeave() {
  if (isEnabled()) {
    hoverUp_ = false;
    hoverDown_ = false;
    update();
  }
}

void KFloatSpinEdit::EnabledChanged() {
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
