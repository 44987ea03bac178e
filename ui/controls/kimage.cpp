/*
 * Loads a picture by id, takes on its size and draws it over the background colour; LoadPicture
 * keeps the bitmap and the stored id in step.
 */
#include "ui/controls/kimage.h"

#include "ui/controls/kpalette.h"
#include "ui/controls/kpictures.h"

KImage::KImage(QObject* owner) : KControl(owner) {
  setFocusPolicy(Qt::NoFocus);
  SetBounds(0, 0, 10, 10);
}

bool KImage::LoadPicture(int id) {
  KBitmap picture;
  if (!KPictures::Load(&picture, id)) {
    picture_ = KBitmap();
    pictureId_ = 0;
    // Repaints here too, so that the former picture leaves the screen.
    Invalidate();
    return false;
  }
  picture_ = std::move(picture);
  pictureId_ = id;
  SetBounds(Left(), Top(), picture_.Width(), picture_.Height());
  Invalidate();
  return true;
}

void KImage::Paint(KCanvas& canvas) {
  canvas.SetBrushColor(KPalette::Background);
  canvas.FillRect(KRect{0, 0, Width(), Height()});
  canvas.Draw(0, 0, picture_);
}
