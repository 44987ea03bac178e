#include "mesh/kvertexweld.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "mesh/kgeometrysurface.h"

namespace {

// Two distinct floats of at least this magnitude differ by at least 2^-43,
// and such a float differs from zero by more still: far more than the point
// tolerance. Where no coordinate lies strictly between zero and this bound,
// finite positions equal with the tolerance exactly when they are equal.
constexpr float SmallestDistinct = 0x1p-20f;

bool IsFinite(const KPoint& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool IsTiny(float c) { return c != 0.0f && std::fabs(c) < SmallestDistinct; }

// Sends every vertex of a finite position to the lowest vertex of exactly
// that position (-0 and +0 alike): a hash table of the positions' bits,
// filled in vertex order. True when some finite position has a coordinate
// within SmallestDistinct of zero (but not zero).
bool GroupEqualPositions(const std::vector<KVertex>& vertices, std::vector<int>& remap) {
  const std::size_t n = vertices.size();
  int bits = 4;
  while ((std::size_t{1} << bits) < n + n / 4) ++bits;
  const std::size_t mask = (std::size_t{1} << bits) - 1;
  // Vertex numbers; -1 marks a free slot.
  std::vector<int> table(mask + 1, -1);
  auto key = [](float c) { return std::bit_cast<std::uint32_t>(c + 0.0f); };
  bool tiny = false;
  for (std::size_t i = 0; i < n; ++i) {
    const KPoint& p = vertices[i].Position;
    if (!IsFinite(p)) continue;
    tiny = tiny || IsTiny(p.x) || IsTiny(p.y) || IsTiny(p.z);
    const std::uint32_t x = key(p.x), y = key(p.y), z = key(p.z);
    std::uint64_t h = (std::uint64_t{x} << 32 | y) * 0x9E3779B97F4A7C15ull ^
                      std::uint64_t{z} * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    std::size_t at = static_cast<std::size_t>((h * 0x165667B19E3779F9ull) >> (64 - bits));
    for (;; at = (at + 1) & mask) {
      const int v = table[at];
      if (v < 0) {
        table[at] = static_cast<int>(i);
        break;
      }
      const KPoint& q = vertices[static_cast<std::size_t>(v)].Position;
      if (key(q.x) == x && key(q.y) == y && key(q.z) == z) {
        remap[i] = v;
        break;
      }
    }
  }
  return tiny;
}

// The runs of the sorted positions, over the groups of equal positions that
// GroupEqualPositions left: a group sorts as one block, its lowest vertex
// first, and every member compares with a run's first vertex as that vertex
// does, so the group joins or starts a run as a whole. Positions with an
// infinity take part one vertex each (they equal nothing but still end the
// run before them); those with a NaN are left out.
void MergeSortedRuns(const std::vector<KVertex>& vertices, std::vector<int>& remap) {
  struct Entry {
    KPoint position;
    int vertex;
  };
  std::vector<Entry> sorted;
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const KPoint& p = vertices[i].Position;
    if (remap[i] == static_cast<int>(i) && !std::isnan(p.x) && !std::isnan(p.y) && !std::isnan(p.z))
      sorted.push_back({p, static_cast<int>(i)});
  }
  std::sort(sorted.begin(), sorted.end(), [](const Entry& e, const Entry& f) {
    const KPoint& p = e.position;
    const KPoint& q = f.position;
    if (p.x != q.x) return p.x > q.x;
    if (p.y != q.y) return p.y > q.y;
    if (p.z != q.z) return p.z > q.z;
    return e.vertex < f.vertex;
  });
  for (std::size_t p = 1, r = 0; p < sorted.size(); ++p) {
    if (sorted[p].position == sorted[r].position)
      remap[sorted[p].vertex] = sorted[r].vertex;
    else
      r = p;
  }
  // Members follow their group's lowest vertex, which comes before them.
  for (int& r : remap) r = remap[r];
}

}  // namespace

std::vector<int> KVertexWeld::Representatives(const std::vector<KVertex>& vertices) {
  std::vector<int> remap(vertices.size());
  for (std::size_t i = 0; i < remap.size(); ++i) remap[i] = static_cast<int>(i);
  if (GroupEqualPositions(vertices, remap)) MergeSortedRuns(vertices, remap);
  return remap;
}

void KVertexWeld::Weld(std::vector<KVertex>& vertices,
                       const std::vector<std::unique_ptr<KGeometrySurface>>& surfaces) {
  const std::size_t n = vertices.size();
  if (n < 2) return;
  std::vector<int> remap = Representatives(vertices);

  std::vector<char> used(n, 0);
  for (const auto& surface : surfaces) {
    for (KFace& face : surface->Faces) {
      face.a = remap[face.a];
      face.b = remap[face.b];
      face.c = remap[face.c];
      used[face.a] = used[face.b] = used[face.c] = 1;
    }
  }

  std::size_t kept = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (used[i] && remap[i] == static_cast<int>(i)) {
      vertices[kept] = vertices[i];
      remap[i] = static_cast<int>(kept);
      ++kept;
    }
  }
  vertices.resize(kept);

  for (const auto& surface : surfaces) {
    for (KFace& face : surface->Faces) {
      face.a = remap[face.a];
      face.b = remap[face.b];
      face.c = remap[face.c];
    }
  }
}
