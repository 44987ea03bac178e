#include "ui/controls/kimagelist.h"

int KImageList::Add(const KBitmap& bitmap) {
  bitmaps_.push_back(bitmap);
  return Count() - 1;
}

const KBitmap* KImageList::At(int index) const {
  if (index < 0 || index >= Count()) {
    return nullptr;
  }
  return &bitmaps_[static_cast<size_t>(index)];
}
