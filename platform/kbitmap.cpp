/*
 * Keeps a picture and, on demand, a masked copy in which the pixels of the transparent colour are
 * cleared. Each setter here drops the copy, and DrawnImage builds it again when it is next asked
 * for.
 */
#include "platform/kbitmap.h"

#include <utility>

#include "platform/kcanvas.h"

KBitmap::KBitmap(QImage image) : image_(std::move(image)) {}

void KBitmap::SetImage(QImage image) {
  image_ = std::move(image);
  maskedValid_ = false;
}

void KBitmap::SetTransparent(bool transparent) {
  transparent_ = transparent;
  maskedValid_ = false;
}

void KBitmap::SetTransparentColor(std::uint32_t color) {
  transparent_ = true;
  automatic_ = false;
  fixedColor_ = color & 0xFFFFFF;
  maskedValid_ = false;
}

std::uint32_t KBitmap::TransparentColor() const {
  if (!automatic_) {
    return fixedColor_;
  }
  if (image_.isNull()) {
    return 0;
  }
  return KCanvas::FromRgb(image_.pixel(0, image_.height() - 1));
}

const QImage& KBitmap::DrawnImage() const {
  if (!transparent_ || image_.isNull()) {
    return image_;
  }
  if (!maskedValid_) {
    // ToRgb gives an opaque colour, so the alpha byte is cut from both sides of the comparison: a
    // pixel matches by colour alone, whatever its alpha.
    const QRgb key = KCanvas::ToRgb(TransparentColor()) & 0xFFFFFF;
    masked_ = image_.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < masked_.height(); ++y) {
      QRgb* line = reinterpret_cast<QRgb*>(masked_.scanLine(y));
      for (int x = 0; x < masked_.width(); ++x) {
        if ((line[x] & 0xFFFFFF) == key) {
          line[x] = 0;
        }
      }
    }
    maskedValid_ = true;
  }
  return masked_;
}
