/*
 * Sizes a header button to its caption and paints it flat, with hover taking precedence over down,
 * and down over pressed, in both fill and text colour.
 */
#include "ui/controls/kpagecontainerbutton.h"

namespace {

constexpr std::uint32_t Header = 0x141414;
constexpr std::uint32_t Hot = 0x00C0FF;

}  // namespace

KPageContainerButton::KPageContainerButton(QObject* owner) : KPageTabButton(owner) {
  SetBounds(0, 0, 40, 20);
}

void KPageContainerButton::FitCaption(KCanvas& canvas, const QString& caption) {
  // The extra 40 and 10 leave 20 and 5 pixels per side, matching the text position in Paint.
  SetBounds(Left(), Top(), canvas.TextWidth(caption) + 40, canvas.TextHeight(caption) + 10);
}

void KPageContainerButton::Paint(KCanvas& canvas) {
  const KRect all{0, 0, Width(), Height()};
  canvas.SetBrushColor(Header);
  canvas.FillRect(all);
  const std::uint32_t fill = Hover() ? Hot : Down() ? Header : Pressed() ? Hot : Header;
  canvas.SetBrushColor(fill);
  canvas.FillRect(all);
  canvas.SetFontColor(Hover() ? 0x000000 : Down() ? Hot : Pressed() ? 0x000000 : 0xA4A4A4);
  canvas.TextOut(20, 5, Caption());
}
