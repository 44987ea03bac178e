#include "ui/controls/klabel.h"

#include "ui/controls/kpalette.h"

KLabel::KLabel(QObject* owner) : KControl(owner), color_(KPalette::Background) {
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

void KLabel::Paint(KCanvas& canvas) {
  canvas.SetBrushColor(color_);
  canvas.FillRect(KRect{0, 0, Width(), Height()});
  canvas.SetFontColor(Enabled() ? KPalette::NormalText : KPalette::DisabledText);
  canvas.SetBrushStyle(KCanvas::BrushStyle::Clear);
  // Centred both ways: the label's height is its creator's.
  canvas.TextOut((Width() - canvas.TextWidth(caption_)) >> 1,
                 (Height() - canvas.TextHeight(caption_)) >> 1, caption_);
}
