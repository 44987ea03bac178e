#include "ui/controls/kroundpagecontainerbutton.h"

namespace {

constexpr std::uint32_t FormColor = 0x5D6363;
constexpr std::uint32_t Light = 0xFFFFFF;
constexpr std::uint32_t Text = 0xC2C2C2;

}  // namespace

KRoundPageContainerButton::KRoundPageContainerButton(QObject* owner) : KControl(owner) {
  SetBounds(0, 0, 170, 20);
}

void KRoundPageContainerButton::SetCaption(const QString& caption) {
  caption_ = caption;
  QImage image(1, 1, QImage::Format_RGB32);
  KCanvas canvas(&image);
  canvas.SetFont(font());
  SetHeight(canvas.TextHeight(caption) + 12);
  Invalidate();
}

void KRoundPageContainerButton::SetDown(bool down) {
  down_ = down;
  Invalidate();
}

void KRoundPageContainerButton::Paint(KCanvas& canvas) {
  canvas.SetBrushColor(FormColor);
  canvas.FillRect(KRect{0, 0, Width(), Height()});
  canvas.SetBrushColor(down_ ? 0xE08C00 : 0x5F5F5F);
  canvas.SetPenColor(down_ ? 0xFFD8AB : 0x818181);
  // The lower corners fall below the tab: only its rounded top shows.
  canvas.RoundRect(KRect{1, 3, Width() - 1, Height() + 12}, 24, 24);
  canvas.SetFontColor(Hover() ? Light : down_ ? Text : Pressed() ? Light : Text);
  canvas.SetBrushStyle(KCanvas::BrushStyle::Clear);
  canvas.TextOut(15, 7, caption_);
}

void KRoundPageContainerButton::MouseDown(KMouseButton button, int, int, int) {
  PressByMouse(button);
}

void KRoundPageContainerButton::MouseUp(KMouseButton button, int, int x, int y) {
  if (ReleaseByMouse(button, x, y) && OnClick) {
    OnClick(this);
  }
}

void KRoundPageContainerButton::MouseEnter() {
  SetHover(true);
  Invalidate();
}

void KRoundPageContainerButton::MouseLeave() {
  SetHover(false);
  Invalidate();
}
