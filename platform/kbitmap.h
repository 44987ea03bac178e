#pragma once

#include <QImage>
#include <cstdint>

// A picture the controls draw: an image in logical pixels (one image pixel
// is one logical pixel; the canvas scales it to the device) with the
// transparency it is drawn with. A transparent picture leaves the pixels of
// its transparent colour undrawn: a fixed colour (a class-library colour
// value, 0x00BBGGRR), or, in the automatic mode, the colour of its
// bottom-left pixel. An empty picture draws nothing.
class KBitmap {
 public:
  KBitmap() = default;
  explicit KBitmap(QImage image);

  bool IsEmpty() const { return image_.isNull(); }
  int Width() const { return image_.width(); }
  int Height() const { return image_.height(); }
  const QImage& Image() const { return image_; }

  // Replaces the picture; its transparency stays as it was set.
  void SetImage(QImage image);

  bool Transparent() const { return transparent_; }
  // Automatic transparency: the bottom-left pixel's colour is not drawn.
  void SetTransparent(bool transparent);
  // A fixed transparent colour (0x00BBGGRR); turns transparency on.
  void SetTransparentColor(std::uint32_t color);
  bool AutomaticTransparency() const { return automatic_; }
  // The colour not drawn (0x00BBGGRR): the fixed one or the bottom-left
  // pixel's; 0 for an empty picture.
  std::uint32_t TransparentColor() const;

  // The image to draw: the picture itself when opaque, else a copy with the
  // transparent colour's pixels made fully transparent (made once).
  const QImage& DrawnImage() const;

 private:
  QImage image_;
  bool transparent_ = false;
  bool automatic_ = true;
  std::uint32_t fixedColor_ = 0;
  mutable QImage masked_;
  mutable bool maskedValid_ = false;
};
