#include "mesh/kvertexweld.h"

#include <algorithm>
#include <cmath>

#include "mesh/kgeometrysurface.h"

std::vector<int> KVertexWeld::Representatives(const std::vector<KVertex>& vertices) {
  const std::size_t n = vertices.size();
  auto hasNan = [](const KPoint& p) {
    return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z);
  };

  // Vertices sorted by position, descending, with the exact order (a strict
  // weak ordering, unlike the tolerant comparison) and the vertex number
  // breaking ties, so that each run of equal positions starts with its
  // lowest vertex. A position with a NaN equals nothing and is left out of
  // the sort: it stays a vertex of its own.
  struct Entry {
    KPoint position;
    int vertex;
  };
  std::vector<Entry> sorted;
  sorted.reserve(n);
  std::vector<int> remap(n);
  for (std::size_t i = 0; i < n; ++i) {
    remap[i] = static_cast<int>(i);
    if (!hasNan(vertices[i].Position))
      sorted.push_back({vertices[i].Position, static_cast<int>(i)});
  }
  std::sort(sorted.begin(), sorted.end(), [](const Entry& e, const Entry& f) {
    if (KPoint::SortsBefore(e.position, f.position)) return true;
    if (KPoint::SortsBefore(f.position, e.position)) return false;
    return e.vertex < f.vertex;
  });
  // Runs of equal positions; every member is compared with the first vertex
  // of its run.
  for (std::size_t p = 1, r = 0; p < sorted.size(); ++p) {
    if (sorted[p].position == sorted[r].position)
      remap[sorted[p].vertex] = remap[sorted[r].vertex];
    else
      r = p;
  }
  return remap;
}

void KVertexWeld::Weld(std::vector<KVertex>& vertices, const std::vector<KGeometrySurface*>& surfaces) {
  const std::size_t n = vertices.size();
  if (n < 2) return;
  std::vector<int> remap = Representatives(vertices);

  std::vector<char> used(n, 0);
  for (KGeometrySurface* surface : surfaces) {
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

  for (KGeometrySurface* surface : surfaces) {
    for (KFace& face : surface->Faces) {
      face.a = remap[face.a];
      face.b = remap[face.b];
      face.c = remap[face.c];
    }
  }
}
