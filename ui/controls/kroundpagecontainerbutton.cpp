/*
 * Draws one tab and fits its height to the caption; the width set at construction stays.
 */
#include "ui/controls/kroundpagecontainerbutton.h"

namespace {

constexpr std::uint32_t FormColor = 0x5D6363;
constexpr std::uint32_t Light = 0xFFFFFF;
constexpr std::uint32_t Text = 0xC2C2C2;

}  // namespace

KRoundPageContainerButton::KRoundPageContainerButton(QObject* owner) : KPageTabButton(owner) {
  SetBounds(0, 0, 170, 20);
}

void KRoundPageContainerButton::FitCaption(KCanvas& canvas, const QString& caption) {
  // The text starts at y = 7, so 5 pixels remain below it: a text height of 15 gives a tab of 27.
  SetHeight(canvas.TextHeight(caption) + 12);
}

void KRoundPageContainerButton::Paint(KCanvas& canvas) {
  canvas.SetBrushColor(FormColor);
  canvas.FillRect(KRect{0, 0, Width(), Height()});
  canvas.SetBrushColor(Down() ? 0xE08C00 : 0x5F5F5F);
  canvas.SetPenColor(Down() ? 0xFFD8AB : 0x818181);
  // The lower corners fall below the tab: only its rounded top shows.
  canvas.RoundRect(KRect{1, 3, Width() - 1, Height() + 12}, 24, 24);
  // Hover wins over down, and down over pressed: a down tab pressed without hover keeps the grey
  // text.
  canvas.SetFontColor(Hover() ? Light : Down() ? Text : Pressed() ? Light : Text);
  canvas.SetBrushStyle(KCanvas::BrushStyle::Clear);
  canvas.TextOut(15, 7, Caption());
}
