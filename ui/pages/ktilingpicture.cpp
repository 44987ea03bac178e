/*
 * Shows one fixed picture and takes its size from it.
 */
#include "ui/pages/ktilingpicture.h"

#include "platform/kcanvas.h"
#include "ui/controls/kpalette.h"
#include "ui/controls/kpictures.h"

KTilingPicture::KTilingPicture(QObject* owner) : KControl(owner) {
  KPictures::Load(&bitmap_, PictureId);
  // When no picture was loaded the control still takes 273 by 29, and Paint then fills just the
  // ground.
  const int width = bitmap_.IsEmpty() ? 273 : bitmap_.Width();
  const int height = bitmap_.IsEmpty() ? 29 : bitmap_.Height();
  SetBounds(0, 0, width, height);
  SetTabStop(false);
}

void KTilingPicture::Paint(KCanvas& canvas) {
  canvas.SetBrushColor(KPalette::Background);
  canvas.FillRect(KRect{0, 0, width(), height()});
  if (!bitmap_.IsEmpty()) canvas.Draw(0, 0, bitmap_);
}
