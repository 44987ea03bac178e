#pragma once

#include <map>

// The vertices of one tiled build: an ordered map from a key that names a
// grid vertex to its vertex index. Indices are handed out 0, 1, 2 ... in the
// order in which the keys are first asked for.
class KTileVertexMap {
 public:
  int GetVertexIndex(unsigned key) {
    auto [it, inserted] = indices_.try_emplace(key, static_cast<int>(indices_.size()));
    return it->second;
  }

  int GetCount() const { return static_cast<int>(indices_.size()); }
  // Key to index, in ascending key order.
  const std::map<unsigned, int>& GetIndices() const { return indices_; }
  void Clear() { indices_.clear(); }

 private:
  std::map<unsigned, int> indices_;
};
