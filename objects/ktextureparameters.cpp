#include "objects/ktextureparameters.h"

#include <algorithm>

#include "core/kmemory.h"

KTextureImageBytes CopyTextureImageBytes(const unsigned char* data, std::size_t size) {
  if (data == nullptr || size == 0) return nullptr;
  std::shared_ptr<unsigned char[]> bytes;
  if (!TryAllocate([&] { bytes = std::make_shared_for_overwrite<unsigned char[]>(size); }))
    return nullptr;
  std::copy(data, data + size, bytes.get());
  return bytes;
}
