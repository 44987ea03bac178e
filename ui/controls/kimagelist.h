#pragma once

#include <QImage>
#include <vector>

#include "platform/kbitmap.h"

// A row of equally sized pictures addressed by index, as the lists and
// combo boxes show them beside their captions. It does not own the
// controls that show it; they keep a pointer to it.
class KImageList {
 public:
  KImageList(int width, int height) : width_(width), height_(height) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Count() const { return static_cast<int>(bitmaps_.size()); }

  // Appends the picture (drawn with the transparency of the bitmap) and
  // returns its index.
  int Add(const KBitmap& bitmap);
  // Appends the program's pictures (KPictures) of count ids from firstId
  // on, each transparent where it has the colour of its bottom-left pixel;
  // false when one is missing (an empty picture takes its place).
  bool AddPictures(int firstId, int count);
  // The picture at the index, null when the list has none there.
  const KBitmap* At(int index) const;

 private:
  int width_;
  int height_;
  std::vector<KBitmap> bitmaps_;
};
