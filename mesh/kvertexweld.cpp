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

// A slot of the positions' table: the bits of a position (-0 read as +0)
// and its lowest vertex; a free slot has no vertex (-1).
struct PositionSlot {
  std::uint32_t x;
  std::uint32_t y;
  std::uint32_t z;
  int vertex;
};

std::uint32_t KeyBits(float c) { return std::bit_cast<std::uint32_t>(c + 0.0f); }

// The hash of a position's bits; a table of 2^bits slots takes its top
// bits.
std::uint64_t HashOf(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  return (x * 0x9E3779B97F4A7C15ull) ^ (y * 0xC2B2AE3D27D4EB4Full) ^ (z * 0x165667B19E3779F9ull);
}
std::size_t SlotOf(std::uint64_t hash, int bits) {
  return static_cast<std::size_t>(hash >> (64 - bits));
}

// Sends every vertex of a finite position to the lowest vertex of exactly
// that position (-0 and +0 alike): a hash table of the positions' bits,
// filled in vertex order. The table holds the bits themselves, so that a
// probe reads no vertex, and grows with the positions it holds (most
// meshes repeat each position several times), at most to a quarter more
// slots than vertices. True when some finite position has a coordinate
// within SmallestDistinct of zero (but not zero).
bool GroupEqualPositions(const std::vector<KVertex>& vertices, std::vector<int>& remap) {
  const std::size_t n = vertices.size();
  int most = 4;
  while ((std::size_t{1} << most) < n + n / 4) ++most;
  int bits = std::min(most, 12);
  std::vector<PositionSlot> table(std::size_t{1} << bits, PositionSlot{0, 0, 0, -1});
  std::size_t held = 0;
  // Moves the table into one of twice its size.
  auto grow = [&] {
    std::vector<PositionSlot> larger(table.size() * 2, PositionSlot{0, 0, 0, -1});
    ++bits;
    const std::size_t mask = larger.size() - 1;
    for (const PositionSlot& slot : table) {
      if (slot.vertex < 0) continue;
      std::size_t at = SlotOf(HashOf(slot.x, slot.y, slot.z), bits);
      while (larger[at].vertex >= 0) at = (at + 1) & mask;
      larger[at] = slot;
    }
    table = std::move(larger);
  };
  bool tiny = false;
  // The hash of the position a few vertices ahead is made early and its
  // slot asked for: the probes land all over the table, and the wait for
  // memory then overlaps the work on the vertices in between. A position
  // that is not finite has no slot.
  constexpr std::size_t Ahead = 8;
  std::uint64_t hashes[Ahead];
  auto hashAhead = [&](std::size_t j) {
    const KPoint& p = vertices[j].Position;
    const std::uint64_t hash = HashOf(KeyBits(p.x), KeyBits(p.y), KeyBits(p.z));
    hashes[j % Ahead] = hash;
    __builtin_prefetch(&table[SlotOf(hash, bits)]);
  };
  for (std::size_t j = 0; j < std::min(n, Ahead); ++j) hashAhead(j);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t hash = hashes[i % Ahead];
    if (i + Ahead < n) hashAhead(i + Ahead);
    const KPoint& p = vertices[i].Position;
    if (!IsFinite(p)) continue;
    tiny = tiny || IsTiny(p.x) || IsTiny(p.y) || IsTiny(p.z);
    const std::uint32_t x = KeyBits(p.x), y = KeyBits(p.y), z = KeyBits(p.z);
    const std::size_t mask = table.size() - 1;
    for (std::size_t at = SlotOf(hash, bits);; at = (at + 1) & mask) {
      PositionSlot& slot = table[at];
      if (slot.vertex < 0) {
        slot = PositionSlot{x, y, z, static_cast<int>(i)};
        if (++held * 2 > table.size() && bits < most) grow();
        break;
      }
      if (slot.x == x && slot.y == y && slot.z == z) {
        remap[i] = slot.vertex;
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

std::vector<int> KVertexWeld::Merge(
    std::vector<KVertex>& vertices,
    const std::vector<std::unique_ptr<KGeometrySurface>>& surfaces) {
  const std::size_t n = vertices.size();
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
  return remap;
}

void KVertexWeld::Weld(std::vector<KVertex>& vertices,
                       const std::vector<std::unique_ptr<KGeometrySurface>>& surfaces) {
  if (vertices.size() < 2) return;
  const std::vector<int> renumbering = Merge(vertices, surfaces);
  for (const auto& surface : surfaces) {
    for (KFace& face : surface->Faces) {
      face.a = renumbering[face.a];
      face.b = renumbering[face.b];
      face.c = renumbering[face.c];
    }
  }
}
