#pragma once

#include "platform/kbitmap.h"
#include "platform/kcontrol.h"

// The picture under the logical-sum buttons of the tiling group: the
// program's picture 21085 at its own size, on the page's ground.
class KTilingPicture : public KControl {
 public:
  static constexpr int PictureId = 21085;

  explicit KTilingPicture(QObject* owner);

 protected:
  void Paint(KCanvas& canvas) override;

 private:
  KBitmap bitmap_;
};
