#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The encoded bytes of a texture's picture. They never change once made: a
// new picture is a new buffer. The records that share one (the texture's
// current record, the undo steps of replacements) hold it together, and it
// is freed with the last of them.
using KTextureImageBytes = std::shared_ptr<const unsigned char[]>;

// A buffer holding a copy of size bytes (null for none, or when the memory
// cannot be had).
KTextureImageBytes CopyTextureImageBytes(const unsigned char* data, std::size_t size);

// The editable record of a texture. A copy shares the picture's bytes with
// the record it was taken from.
struct KTextureParameters {
  std::string Name;
  std::int32_t ImageFormat = 0;  // 1 JPEG, 2 PNG, 0 no picture
  std::int32_t ImageSize = 0;    // bytes in ImageData
  KTextureImageBytes ImageData;  // the encoded picture
  bool AlwaysPublish = false;
};
