#pragma once

#include <string>

// The editable record of a texture. A copy copies the image pointer, not the
// bytes: the bytes of a texture's current record belong to the texture, and
// are allocated with new[].
struct KTextureParameters {
  std::string Name;
  int ImageFormat = 0;                 // 1 JPEG, 2 PNG, 0 no picture
  int ImageSize = 0;                   // bytes in ImageData
  unsigned char* ImageData = nullptr;  // the encoded picture
  bool AlwaysPublish = false;
};
