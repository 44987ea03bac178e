/*
 * Holds one picture, replaced whole by SetPixels or Clear, and paints it unscaled at the top left
 * over black.
 */
#include "ui/ktexturepreview.h"

#include <QImage>
#include <cstring>

#include "platform/kcanvas.h"

KTexturePreview::KTexturePreview(QObject* owner) : KControl(owner) {}

void KTexturePreview::SetPixels(const std::vector<unsigned char>& rgb, int width, int height) {
  // Widened before multiplying, so large sizes do not overflow int.
  if (width <= 0 || height <= 0 ||
      rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
    Clear();
    return;
  }
  QImage image(width, height, QImage::Format_RGB888);
  if (image.isNull()) {
    picture_ = KBitmap();
    update();
    return;
  }
  // Copied row by row because QImage pads each line to 4 bytes: 5 pixels take 15 bytes in rgb but
  // 16 in the image.
  for (int y = 0; y < height; ++y) {
    std::memcpy(image.scanLine(y), rgb.data() + static_cast<std::size_t>(y) * width * 3,
                static_cast<std::size_t>(width) * 3);
  }
  picture_ = KBitmap(std::move(image));
  update();
}

void KTexturePreview::Clear() {
  QImage image(width(), height(), QImage::Format_RGB888);
  image.fill(Qt::black);
  picture_ = KBitmap(std::move(image));
  update();
}

void KTexturePreview::Paint(KCanvas& canvas) {
  canvas.SetBrushColor(0x000000);
  canvas.FillRect(KRect{0, 0, width(), height()});
  if (!picture_.IsEmpty()) {
    canvas.Draw(0, 0, picture_);
  }
}
