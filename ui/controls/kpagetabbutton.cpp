/*
 * Keeps a header button's caption, down and hover state, repaints after a change and raises
 * OnClick on a release.
 */
#include "ui/controls/kpagetabbutton.h"

KPageTabButton::KPageTabButton(QObject* owner) : KControl(owner) {}

void KPageTabButton::SetCaption(const QString& caption) {
  caption_ = caption;
  // One pixel is enough, as the image only gives the canvas something to measure text on.
  QImage image(1, 1, QImage::Format_RGB32);
  KCanvas canvas(&image);
  canvas.SetFont(font());
  FitCaption(canvas, caption);
  Invalidate();
}

void KPageTabButton::SetDown(bool down) {
  down_ = down;
  Invalidate();
}

void KPageTabButton::MouseDown(KMouseButton button, int, int, int) { PressByMouse(button); }

void KPageTabButton::MouseUp(KMouseButton button, int, int x, int y) {
  if (ReleaseByMouse(button, x, y) && OnClick) {
    OnClick(this);
  }
}

void KPageTabButton::MouseEnter() {
  SetHover(true);
  Invalidate();
}

void KPageTabButton::MouseLeave() {
  SetHover(false);
  Invalidate();
}
