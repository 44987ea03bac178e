#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The editable record of a texture. A copy copies the image pointer, not the
// bytes: the current record, its snapshot and the undo steps of a change
// hold the same picture, which is freed with the last of them.
struct KTextureParameters {
  std::string Name;
  std::int32_t ImageFormat = 0;                // 1 JPEG, 2 PNG, 0 no picture
  std::int32_t ImageSize = 0;                  // bytes in ImageData
  std::shared_ptr<unsigned char[]> ImageData;  // the encoded picture
  bool AlwaysPublish = false;
};
