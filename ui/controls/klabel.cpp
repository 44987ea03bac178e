/*
 * Paints a one-line caption on a filled background and turns mouse presses into clicks. The
 * setters store a value and invalidate, and Paint later takes the font from TextFont and the
 * position from CaptionLayout, so both stay the single source for what is shown.
 */
#include "ui/controls/klabel.h"

#include "ui/controls/kpalette.h"

KLabel::KLabel(QObject* owner)
    : KControl(owner), color_(KPalette::Background), fontColor_(KPalette::NormalText) {
  SetBounds(0, 0, 100, 26);
}

void KLabel::SetCaption(const QString& caption) {
  caption_ = caption;
  Invalidate();
}

void KLabel::SetColor(std::uint32_t color) {
  color_ = color;
  Invalidate();
}

void KLabel::SetFontColor(std::uint32_t color) {
  fontColor_ = color;
  Invalidate();
}

void KLabel::SetAlignment(Alignment alignment) {
  alignment_ = alignment;
  Invalidate();
}

void KLabel::SetFontStyle(bool bold, bool underline) {
  bold_ = bold;
  underline_ = underline;
  Invalidate();
}

void KLabel::MouseDown(KMouseButton button, int, int, int) {
  SetPressed(button == KMouseButton::Left);
}

void KLabel::MouseUp(KMouseButton button, int, int x, int y) {
  // Evaluated before SetPressed(false), which would wipe the pressed state it depends on. A press
  // begun elsewhere, or released outside the label, gives no click.
  const bool click = Pressed() && button == KMouseButton::Left && rect().contains(x, y);
  SetPressed(false);
  if (click && OnClick) {
    OnClick(this);
  }
}

void KLabel::MouseEnter() {
  KControl::MouseEnter();
  if (OnMouseEnter) {
    OnMouseEnter(this);
  }
}

void KLabel::MouseLeave() {
  KControl::MouseLeave();
  if (OnMouseLeave) {
    OnMouseLeave(this);
  }
}

QFont KLabel::TextFont() const {
  QFont shown = font();
  // With both flags off the control's font passes through as it is, even if it is bold itself.
  // Once either is set both are applied, so underline alone turns such a font's bold off.
  if (bold_ || underline_) {
    shown.setBold(bold_);
    shown.setUnderline(underline_);
  }
  return shown;
}

KControl::CaptionPlace KLabel::CaptionLayout() const {
  if (caption_.isEmpty()) {
    return {};
  }
  // Centred upright: the label's height is its creator's.
  const QFont shown = TextFont();
  const int width = KCanvas::TextWidthIn(shown, caption_);
  const int height = KCanvas::TextHeightIn(shown);
  // A caption 40 wide in a label of 100 starts at 30. One 120 wide starts at -10 and overhangs
  // both sides equally.
  int x = (Width() - width) >> 1;
  if (alignment_ == Alignment::Left) {
    x = 0;
  } else if (alignment_ == Alignment::Right) {
    x = Width() - width;
  }
  return {QRect(x, (Height() - height) >> 1, width, height), rect()};
}

void KLabel::Paint(KCanvas& canvas) {
  canvas.SetFont(TextFont());
  canvas.SetBrushColor(color_);
  canvas.FillRect(KRect{0, 0, Width(), Height()});
  canvas.SetFontColor(Enabled() ? fontColor_ : KPalette::DisabledText);
  canvas.SetBrushStyle(KCanvas::BrushStyle::Clear);
  const QRect cell = CaptionLayout().cell;
  canvas.TextOut(cell.x(), cell.y(), caption_);
}
