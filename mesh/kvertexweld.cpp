#include "mesh/kvertexweld.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "core/kprogress.h"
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

// How many vertices the weld's pass takes between two reports of its
// progress: some milliseconds of work.
constexpr std::size_t ProgressStride = std::size_t{1} << 16;

bool IsTiny(float c) { return c != 0.0f && std::fabs(c) < SmallestDistinct; }

// A slot of the positions' table: a check of the position's hash and the
// vertex that holds the position; a free slot has no vertex (-1).
struct PositionSlot {
  std::uint32_t check;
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
// The bits of the hash that a slot keeps, mixed from all of it: two
// positions of one probe sequence seldom share them.
std::uint32_t CheckOf(std::uint64_t hash) {
  return static_cast<std::uint32_t>(hash) ^ static_cast<std::uint32_t>(hash >> 29);
}
std::uint64_t HashOf(const KPoint& p) { return HashOf(KeyBits(p.x), KeyBits(p.y), KeyBits(p.z)); }
// Whether two positions have the same bits (-0 read as +0).
bool SameKey(const KPoint& p, const KPoint& q) {
  return KeyBits(p.x) == KeyBits(q.x) && KeyBits(p.y) == KeyBits(q.y) &&
         KeyBits(p.z) == KeyBits(q.z);
}

// Sends every vertex of a finite position to the group of exactly that
// position (-0 and +0 alike): a hash table of the positions, filled in
// vertex order, so that a group's first vertex is its lowest. A slot holds
// a check of the hash beside the vertex that holds the group's position,
// so that a probe reads a vertex only where the check matches (mostly the
// group's own, made a few rows of faces before in a mesh stored face by
// face). The table starts with room for a third of the vertices at most
// half full (a mesh stored face by face repeats a position about six
// times) and grows with the positions it holds, at most to a quarter more
// slots than vertices. A position that is not finite is a group of its
// own.
//
// Without Compact, group[i] is the group's lowest vertex; with it, the
// group's number in the order of the groups' first vertices, and each
// group's first vertex is moved to that number in the array (the array
// then holds the groups from 0 to the count returned). True in `tiny` when
// some finite position has a coordinate within SmallestDistinct of zero
// (but not zero).
//
// With Compact the pass tells its progress (KProgress) every ProgressStride
// vertices and ends early once the user cancels: the array and the groups
// are then half made, and the caller drops them.
template <bool Compact, class Vertices>
std::size_t GroupEqualPositions(Vertices& vertices, int* group, bool& tiny) {
  const std::size_t n = vertices.size();
  int most = 4;
  while ((std::size_t{1} << most) < n + n / 4) ++most;
  int bits = 4;
  while (bits < most && (std::size_t{1} << bits) < n / 3) ++bits;
  std::vector<PositionSlot> table(std::size_t{1} << bits, PositionSlot{0, -1});
  std::size_t held = 0;
  // Moves the table into one of twice its size.
  auto grow = [&] {
    std::vector<PositionSlot> larger(table.size() * 2, PositionSlot{0, -1});
    ++bits;
    const std::size_t mask = larger.size() - 1;
    for (const PositionSlot& slot : table) {
      if (slot.vertex < 0) continue;
      const auto vertex = static_cast<std::size_t>(slot.vertex);
      std::size_t at = SlotOf(HashOf(vertices[vertex].Position), bits);
      while (larger[at].vertex >= 0) at = (at + 1) & mask;
      larger[at] = slot;
    }
    table = std::move(larger);
  };
  tiny = false;
  std::size_t groups = 0;
  // A new group for vertex i: its number (or its vertex) and the vertex
  // that holds its position from now on.
  auto open = [&](std::size_t i) {
    if constexpr (Compact) {
      if (groups != i) vertices[groups] = vertices[i];
      return static_cast<int>(groups++);
    } else {
      ++groups;
      return static_cast<int>(i);
    }
  };
  // The hash of the position a few vertices ahead is made early and its
  // slot asked for: the probes land all over the table, and the wait for
  // memory then overlaps the work on the vertices in between. A position
  // that is not finite has no slot. The vertices ahead are read before the
  // groups' first vertices are moved over them.
  constexpr std::size_t Ahead = 8;
  std::uint64_t hashes[Ahead];
  auto hashAhead = [&](std::size_t j) {
    const std::uint64_t hash = HashOf(vertices[j].Position);
    hashes[j % Ahead] = hash;
    __builtin_prefetch(&table[SlotOf(hash, bits)]);
  };
  for (std::size_t j = 0; j < std::min(n, Ahead); ++j) hashAhead(j);
  for (std::size_t from = 0; from < n; from += ProgressStride) {
    if constexpr (Compact) {
      if (from > 0 && !KProgress::Step(static_cast<double>(from) / static_cast<double>(n)))
        return groups;
    }
    const std::size_t to = std::min(n, from + ProgressStride);
    for (std::size_t i = from; i < to; ++i) {
      const std::uint64_t hash = hashes[i % Ahead];
      if (i + Ahead < n) hashAhead(i + Ahead);
      const KPoint p = vertices[i].Position;
      if (!IsFinite(p)) {
        group[i] = open(i);
        continue;
      }
      tiny = tiny || IsTiny(p.x) || IsTiny(p.y) || IsTiny(p.z);
      const std::uint32_t check = CheckOf(hash);
      const std::size_t mask = table.size() - 1;
      for (std::size_t at = SlotOf(hash, bits);; at = (at + 1) & mask) {
        PositionSlot& slot = table[at];
        if (slot.vertex < 0) {
          const int opened = open(i);
          group[i] = opened;
          slot = PositionSlot{check, opened};
          if (++held * 2 > table.size() && bits < most) grow();
          break;
        }
        if (slot.check == check &&
            SameKey(vertices[static_cast<std::size_t>(slot.vertex)].Position, p)) {
          group[i] = slot.vertex;
          break;
        }
      }
    }
  }
  return groups;
}

// The runs of the sorted positions, over the vertices that represent
// themselves in remap (remap[i] == i) and have no NaN: each is sent to the
// first vertex of its run (which may come after it in the array). A
// vertex that remap sends elsewhere stands for a group of equal positions
// that the first vertex represents: a group sorts as one block, its lowest
// vertex first, and every member compares with a run's first vertex as
// that vertex does, so the group joins or starts a run as a whole.
// Positions with an infinity take part one vertex each (they equal nothing
// but still end the run before them).
void JoinSortedRuns(const std::vector<KVertex>& vertices, std::vector<int>& remap) {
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
}

// The runs over the groups that GroupEqualPositions<true> left at the
// front of the array: the groups are in the order of their lowest vertices,
// so a group's number breaks ties of the sort as its lowest vertex does.
// Each run becomes one group, the run's first; the groups that remain keep
// their order, and every vertex's number follows its group.
void JoinSortedGroups(std::vector<KVertex>& groups, std::vector<int>& number) {
  const std::size_t count = groups.size();
  std::vector<int> runOf(count);
  for (std::size_t g = 0; g < count; ++g) runOf[g] = static_cast<int>(g);
  JoinSortedRuns(groups, runOf);
  // A run's first may come after the other groups of its run: the firsts
  // are numbered before the others follow them.
  std::vector<int> renumber(count);
  std::size_t kept = 0;
  for (std::size_t g = 0; g < count; ++g) {
    if (runOf[g] != static_cast<int>(g)) continue;
    groups[kept] = groups[g];
    renumber[g] = static_cast<int>(kept++);
  }
  for (std::size_t g = 0; g < count; ++g)
    renumber[g] = renumber[static_cast<std::size_t>(runOf[g])];
  groups.resize(kept);
  for (int& g : number) g = renumber[static_cast<std::size_t>(g)];
}

// Moves the vertices that some face uses (used[v] != 0) to the front in
// their order and renumbers the faces onto them.
void KeepUsed(std::vector<KVertex>& vertices,
              const std::vector<std::unique_ptr<KGeometrySurface>>& surfaces,
              const std::vector<char>& used) {
  std::vector<int> renumber(vertices.size());
  std::size_t kept = 0;
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    if (!used[i]) continue;
    vertices[kept] = vertices[i];
    renumber[i] = static_cast<int>(kept++);
  }
  vertices.resize(kept);
  for (const auto& surface : surfaces) {
    for (KFace& face : surface->Faces) {
      face.a = renumber[static_cast<std::size_t>(face.a)];
      face.b = renumber[static_cast<std::size_t>(face.b)];
      face.c = renumber[static_cast<std::size_t>(face.c)];
    }
  }
}

}  // namespace

std::vector<int> KVertexWeld::Representatives(const std::vector<KVertex>& vertices) {
  std::vector<int> remap(vertices.size());
  bool tiny = false;
  GroupEqualPositions<false>(vertices, remap.data(), tiny);
  if (tiny) {
    JoinSortedRuns(vertices, remap);
    // Members follow their group's lowest vertex, which comes before them.
    for (int& r : remap) r = remap[static_cast<std::size_t>(r)];
  }
  return remap;
}

std::vector<int> KVertexWeld::Merge(std::vector<KVertex>& vertices) {
  std::vector<int> number(vertices.size());
  bool tiny = false;
  vertices.resize(GroupEqualPositions<true>(vertices, number.data(), tiny));
  if (KProgress::Cancelled()) return {};
  if (tiny) JoinSortedGroups(vertices, number);
  return number;
}

void KVertexWeld::DropUnused(std::vector<KVertex>& vertices,
                             const std::vector<std::unique_ptr<KGeometrySurface>>& surfaces) {
  std::vector<char> used(vertices.size(), 0);
  for (const auto& surface : surfaces) {
    for (const KFace& face : surface->Faces) {
      used[static_cast<std::size_t>(face.a)] = 1;
      used[static_cast<std::size_t>(face.b)] = 1;
      used[static_cast<std::size_t>(face.c)] = 1;
    }
  }
  KeepUsed(vertices, surfaces, used);
}

void KVertexWeld::Weld(std::vector<KVertex>& vertices,
                       const std::vector<std::unique_ptr<KGeometrySurface>>& surfaces) {
  if (vertices.size() < 2) return;
  const std::vector<int> number = Merge(vertices);
  if (number.empty()) {
    // Cancelled half way: nothing of the mesh holds together any more.
    vertices = {};
    for (const auto& surface : surfaces) surface->Faces = {};
    return;
  }
  std::vector<char> used(vertices.size(), 0);
  for (const auto& surface : surfaces) {
    for (KFace& face : surface->Faces) {
      face.a = number[static_cast<std::size_t>(face.a)];
      face.b = number[static_cast<std::size_t>(face.b)];
      face.c = number[static_cast<std::size_t>(face.c)];
      used[static_cast<std::size_t>(face.a)] = 1;
      used[static_cast<std::size_t>(face.b)] = 1;
      used[static_cast<std::size_t>(face.c)] = 1;
    }
  }
  if (std::find(used.begin(), used.end(), 0) != used.end()) KeepUsed(vertices, surfaces, used);
}
