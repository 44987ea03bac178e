#pragma once

#include <vector>

#include "platform/kbitmap.h"
#include "platform/kcontrol.h"

// The texture manager's picture box: a picture of its own size, black
// until one is given, drawn as it is.
class KTexturePreview : public KControl {
 public:
  explicit KTexturePreview(QObject* owner);

  // Width x height RGB pixels, rows from the top; a buffer of another
  // size shows black.
  void SetPixels(const std::vector<unsigned char>& rgb, int width, int height);
  void Clear();
  const KBitmap& Picture() const { return picture_; }

 protected:
  void Paint(KCanvas& canvas) override;

 private:
  KBitmap picture_;
};
