/*
 * Keeps one bitmap per id, in the order of the ids, and fills them on the first Load, giving each
 * the same transparency rule.
 */
#include "ui/controls/kpictureset.h"

#include "ui/controls/kpictures.h"

KPictureSet::KPictureSet(std::initializer_list<int> ids, Transparency transparency,
                         std::uint32_t transparentColor)
    : ids_(ids),
      bitmaps_(ids.size()),
      transparency_(transparency),
      transparentColor_(transparentColor) {}

void KPictureSet::Load() {
  if (loaded_) {
    return;
  }
  loaded_ = true;
  ++loads_;
  for (size_t i = 0; i < ids_.size(); ++i) {
    KBitmap& bitmap = bitmaps_[i];
    KPictures::Load(&bitmap, ids_[i]);
    // Opaque takes neither branch, so the bitmap's transparency is left as it was.
    if (transparency_ == Fixed) {
      bitmap.SetTransparentColor(transparentColor_);
    } else if (transparency_ == BottomLeft) {
      bitmap.SetTransparent(true);
    }
  }
}

// Negative indexes are covered too. The shared empty bitmap lets a reference be returned in every
// case, so WidthOr and HeightOr need no range check.
const KBitmap& KPictureSet::operator[](int index) const {
  static const KBitmap none;
  return index >= 0 && index < Count() ? bitmaps_[static_cast<size_t>(index)] : none;
}

int KPictureSet::WidthOr(int index, int fallback) const {
  const KBitmap& bitmap = (*this)[index];
  return bitmap.IsEmpty() ? fallback : bitmap.Width();
}

int KPictureSet::HeightOr(int index, int fallback) const {
  const KBitmap& bitmap = (*this)[index];
  return bitmap.IsEmpty() ? fallback : bitmap.Height();
}
