#include "objects/kboundboxcache.h"

#include <cstring>

#include "objects/kinstanceresource.h"

KBoundBox KBoundBoxCache::Get(KInstanceResource& resource, const KMatrix& matrix) {
  const std::uint64_t version = resource.GetGeometryVersion();
  for (const Entry& entry : entries_) {
    if (entry.Version == version && version != 0 &&
        std::memcmp(entry.Matrix.e, matrix.e, sizeof matrix.e) == 0)
      return entry.Box;
  }
  ++misses_;
  Entry& entry = entries_[static_cast<std::size_t>(next_)];
  next_ = (next_ + 1) % Size;
  entry.Box = resource.GetBoundBox(matrix);
  entry.Matrix = matrix;
  entry.Version = version;
  return entry.Box;
}
