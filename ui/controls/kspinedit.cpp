#include "ui/controls/kspinedit.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/kcanvas.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/kpalette.h"
#include "ui/controls/kpictureset.h"

KSpinEdit::KSpinEdit(QObject* owner) : KSpinEditBase(owner, "0") { Resize(); }

KSpinEdit::~KSpinEdit() { DeleteEdit(); }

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

void KSpinEdit::SetFgdColor(std::uint32_t color) {
  faceColor_ = color;
  update();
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
  const QRect cell = CaptionLayout().cell;
  canvas.TextOut(cell.x(), cell.y(), caption_);
}

KControl::CaptionPlace KSpinEdit::CaptionLayout() const {
  if (!topCaption_ || caption_.isEmpty()) {
    return KSpinEditBase::CaptionLayout();
  }
  return {
      QRect((width() - captionTextWidth_) / 2, 0, captionTextWidth_, KCanvas::TextHeightIn(font())),
      QRect(0, 0, width(), BoxTop())};
}

void KSpinEdit::UpdateText() { edit_->SetTextQuietly(QString::number(value_)); }

void KSpinEdit::CommitText() {
  const QString shown = edit_->text();
  if (shown == QString::number(value_)) {
    return;
  }
  // A sign, digits and at most one decimal separator followed by digits:
  // a number with decimals is taken at its nearest whole value.
  static const QRegularExpression Number(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
  const QString text = WithPoint(shown.trimmed());
  std::int64_t parsed = value_;
  if (Number.match(text).hasMatch()) {
    bool ok = false;
    const double number = QLocale::c().toDouble(text, &ok);
    if (ok && std::isfinite(number)) {
      // Beyond any bound, the clamp brings it back.
      parsed = std::llround(std::clamp(number, -1e15, 1e15));
    }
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

void KSpinEdit::EnterPressed() {
  if (OnEnterKeyPressed) {
    OnEnterKeyPressed(this);
  }
}

void KSpinEdit::Refresh() { update(); }
