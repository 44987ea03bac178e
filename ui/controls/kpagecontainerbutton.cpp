#include "ui/controls/kpagecontainerbutton.h"

namespace {

constexpr std::uint32_t Header = 0x141414;
constexpr std::uint32_t Hot = 0x00C0FF;

}  // namespace

KPageContainerButton::KPageContainerButton(QObject* owner) : KControl(owner) {
  SetBounds(0, 0, 40, 20);
}

void KPageContainerButton::SetCaption(const QString& caption) {
  caption_ = caption;
  QImage image(1, 1, QImage::Format_RGB32);
  KCanvas canvas(&image);
  canvas.SetFont(font());
  SetBounds(Left(), Top(), canvas.TextWidth(caption) + 40, canvas.TextHeight(caption) + 10);
  Invalidate();
}

void KPageContainerButton::SetDown(bool down) {
  down_ = down;
  Invalidate();
}

void KPageContainerButton::Paint(KCanvas& canvas) {
  const KRect all{0, 0, Width(), Height()};
  canvas.SetBrushColor(Header);
  canvas.FillRect(all);
  const std::uint32_t fill = Hover() ? Hot : down_ ? Header : Pressed() ? Hot : Header;
  canvas.SetBrushColor(fill);
  canvas.FillRect(all);
  canvas.SetFontColor(Hover() ? 0x000000 : down_ ? Hot : Pressed() ? 0x000000 : 0xA4A4A4);
  canvas.TextOut(20, 5, caption_);
}

void KPageContainerButton::MouseDown(KMouseButton button, int, int, int) { PressByMouse(button); }

void KPageContainerButton::MouseUp(KMouseButton button, int, int x, int y) {
  if (ReleaseByMouse(button, x, y) && OnClick) {
    OnClick(this);
  }
}

void KPageContainerButton::MouseEnter() {
  SetHover(true);
  Invalidate();
}

void KPageContainerButton::MouseLeave() {
  SetHover(false);
  Invalidate();
}
