#include "ui/controls/kfloatspinedit.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "platform/kcanvas.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/kpalette.h"
#include "ui/controls/kpictureset.h"

namespace {

// Differences below this are no change.
constexpr double Epsilon = 1e-7;

// The box that shows "-99999.000" whole in the program's font.
constexpr int DefaultEditWidth = 72;

}  // namespace

KFloatSpinEdit::KFloatSpinEdit(QObject* owner) : KSpinEditBase(owner, Format(0)) {
  SetEditWith(DefaultEditWidth);
}

KFloatSpinEdit::~KFloatSpinEdit() { DeleteEdit(); }

QString KFloatSpinEdit::Format(float value) {
  return QString::asprintf("%.3f", static_cast<double>(value));  // always a point
}

bool KFloatSpinEdit::ShownAlike(float a, float b) {
  auto shown = [](float value) {
    QString text = Format(value);
    return text == QLatin1String("-0.000") ? text.mid(1) : text;
  };
  return shown(a) == shown(b);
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

void KFloatSpinEdit::SetValueExactly(float value) {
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
    return Arrows()[first + state];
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
  const QRect cell = CaptionLayout().cell;
  canvas.TextOut(cell.x(), cell.y(), caption_);
}

void KFloatSpinEdit::UpdateText() { edit_->SetTextQuietly(Format(value_)); }

void KFloatSpinEdit::CommitText() {
  const QString shown = edit_->text();
  // The text the value shows as is no entry: the value stays whole, never
  // rounded to the decimals shown.
  if (shown == Format(value_)) {
    return;
  }
  // The point, the comma and the locale's mark are all the decimal point.
  bool ok = false;
  double parsed = QLocale::c().toDouble(WithPoint(shown.trimmed()), &ok);
  if (!ok || !std::isfinite(parsed)) {
    parsed = value_;  // "nan", "inf" and overflowing text are no number
  }
  ChangeValue(parsed);
}

double KFloatSpinEdit::Clamped(double value) const {
  // The lower bound first, as the bounds' setters leave them.
  return std::min(std::max(value, static_cast<double>(minValue_)), static_cast<double>(maxValue_));
}

void KFloatSpinEdit::ChangeValue(double value) {
  value = Clamped(value);
  // Compared as it would be stored: the text of a value reads back as a
  // double a little off the float shown, which is no change.
  const float stored = static_cast<float>(value);
  if (std::fabs(static_cast<double>(value_) - static_cast<double>(stored)) < Epsilon) {
    return;
  }
  value_ = stored;
  UpdateText();
  if (OnChange) {
    OnChange(this);
  }
}

void KFloatSpinEdit::ComputeStep() { step_ = std::clamp(std::fabs(value_) * 0.01f, 0.01f, 5.0f); }

void KFloatSpinEdit::StepTo(double value) {
  if (EntryOpen() && ShownAlike(static_cast<float>(Clamped(value)), entryStart_)) {
    value = entryStart_;
  }
  ChangeValue(value);
}

void KFloatSpinEdit::StepUp(std::int64_t n) {
  StepTo(static_cast<double>(value_) + static_cast<double>(n) * step_);
}

void KFloatSpinEdit::StepDown(std::int64_t n) {
  StepTo(static_cast<double>(value_) - static_cast<double>(n) * step_);
}

void KFloatSpinEdit::Refresh() { update(); }
