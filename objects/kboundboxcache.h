#pragma once

#include <array>
#include <cstdint>

#include "core/kboundbox.h"
#include "core/kmatrix.h"

class KInstanceResource;

// The boxes of one resource under a few matrices, kept while the resource's
// geometry version stays: asking again with the same version and a matrix
// of the same bits gives the box computed then, so a cached answer is the
// one the mesh would give. The oldest entry makes room.
class KBoundBoxCache {
 public:
  static constexpr int Size = 4;

  KBoundBox Get(KInstanceResource& resource, const KMatrix& matrix);
  // How many boxes were computed by the resource (not found here).
  unsigned Misses() const { return misses_; }

 private:
  struct Entry {
    std::uint64_t Version = 0;  // versions start at 1: 0 is an empty entry
    KMatrix Matrix;
    KBoundBox Box;
  };
  std::array<Entry, Size> entries_;
  int next_ = 0;
  unsigned misses_ = 0;
};
