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

void KLabel::Paint(KCanvas& canvas) {
  if (bold_ || underline_) {
    QFont font = canvas.Font();
    font.setBold(bold_);
    font.setUnderline(underline_);
    canvas.SetFont(font);
  }
  canvas.SetBrushColor(color_);
  canvas.FillRect(KRect{0, 0, Width(), Height()});
  canvas.SetFontColor(Enabled() ? fontColor_ : KPalette::DisabledText);
  canvas.SetBrushStyle(KCanvas::BrushStyle::Clear);
  // Centred upright: the label's height is its creator's.
  const int width = canvas.TextWidth(caption_);
  int x = (Width() - width) >> 1;
  if (alignment_ == Alignment::Left) {
    x = 0;
  } else if (alignment_ == Alignment::Right) {
    x = Width() - width;
  }
  canvas.TextOut(x, (Height() - canvas.TextHeight(caption_)) >> 1, caption_);
}
