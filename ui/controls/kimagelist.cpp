/*
 * Keeps the pictures in a vector; At hands out pointers into it, which hold only until the next
 * Add.
 */
#include "ui/controls/kimagelist.h"

#include "ui/controls/kpictures.h"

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

bool KImageList::AddPictures(int firstId, int count) {
  bool all = true;
  for (int id = firstId; id < firstId + count; ++id) {
    KBitmap picture;
    // Load stands left of && so that it still runs after an earlier id has failed.
    all = KPictures::Load(&picture, id) && all;
    picture.SetTransparent(true);
    Add(picture);
  }
  return all;
}
