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
//
// A box not found here is taken, where that gives the mesh's own answer
// bit for bit, from the box of the untransformed positions (kept for the
// version as well): under a matrix that only scales and moves along the
// axes each coordinate is carried on its own and in order, so the extremes
// of the vertices are the carried extremes of their box.
class KBoundBoxCache {
 public:
  static constexpr int Size = 4;

  KBoundBox Get(KInstanceResource& resource, const KMatrix& matrix);
  // How many boxes were not found here.
  unsigned Misses() const { return misses_; }
  // How many of them the resource computed by carrying every vertex.
  unsigned VertexPasses() const { return vertexPasses_; }

 private:
  struct Entry {
    std::uint64_t Version = 0;  // versions start at 1: 0 is an empty entry
    KMatrix Matrix;
    KBoundBox Box;
  };
  bool CarryPositionBox(KInstanceResource& resource, std::uint64_t version, const KMatrix& matrix,
                        KBoundBox& box);

  std::array<Entry, Size> entries_;
  int next_ = 0;
  unsigned misses_ = 0;
  unsigned vertexPasses_ = 0;
  // The untransformed box at positionsVersion_; positionsUsable_ false when
  // the resource gave none (no vertices, a coordinate not finite).
  std::uint64_t positionsVersion_ = 0;
  bool positionsUsable_ = false;
  KBoundBox positions_;
};
