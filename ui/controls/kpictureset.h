#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/kbitmap.h"

// The part pictures a control class shares among its instances: loaded from
// the program's pictures (KPictures) the first time an instance asks, and
// kept for the rest of the run. A picture the program lacks stays empty and
// draws nothing; a control whose size rule reads a picture then falls back
// to its fixed size (SizeOr).
//
//   static KPictureSet& Parts() {
//     static KPictureSet parts({10090, 10091, 10092}, KPictureSet::Fixed, 0x6E00FF);
//     return parts;
//   }
//   Parts().Load();   // in the constructor; the first call loads
class KPictureSet {
 public:
  enum Transparency { Opaque, Fixed, BottomLeft };

  KPictureSet(std::initializer_list<int> ids, Transparency transparency = Opaque,
              std::uint32_t transparentColor = 0);

  // Loads every picture once; later calls do nothing.
  void Load();
  bool IsLoaded() const { return loaded_; }
  // How often the pictures were loaded: 0 or 1.
  int Loads() const { return loads_; }

  // The picture of the index-th id; an empty one past the end.
  const KBitmap& operator[](int index) const;
  int Count() const { return static_cast<int>(ids_.size()); }
  // The picture's width or height, or the fallback when it is missing.
  int WidthOr(int index, int fallback) const;
  int HeightOr(int index, int fallback) const;

 private:
  std::vector<int> ids_;
  std::vector<KBitmap> bitmaps_;
  Transparency transparency_;
  std::uint32_t transparentColor_;
  bool loaded_ = false;
  int loads_ = 0;
};
