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

void KLabel::Paint(KCanvas& canvas) {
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
