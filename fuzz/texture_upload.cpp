// Feeds a texture's stored picture bytes, as a scene document holds them, to
// the decoding of its first upload (without a GL context the GL calls do
// nothing).

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "objects/ktexture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  KTexture texture(nullptr, nullptr, "", 1);
  texture.Parameters.ImageData = CopyTextureImageBytes(data, size);
  texture.Parameters.ImageSize = static_cast<int>(size);
  texture.Bind();
  return 0;
}
