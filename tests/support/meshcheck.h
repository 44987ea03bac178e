#pragma once

// Soundness checks of a mesh resource for the tests of every folder that
// builds meshes:
//   IndicesInRange  every face index names a vertex;
//   IsClosed        every edge of the mesh is used exactly twice, once in each
//                   direction (a closed, consistently wound surface);
//   FacesOutward    the signed volume enclosed by the faces is positive, so
//                   counter-clockwise fronts face outward.
// IsSoundClosedMesh runs all three. Edges are matched by vertex index, or by
// vertex position for meshes that repeat vertices along seams.
//
//   EXPECT_TRUE(MeshCheck::IsSoundClosedMesh(resource));

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <sstream>
#include <tuple>
#include <utility>

#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"

namespace MeshCheck {

enum class EdgeKey { ByIndex, ByPosition };

inline ::testing::AssertionResult IndicesInRange(const KGeometryResource& mesh) {
  const long long count = static_cast<long long>(mesh.Vertices.size());
  for (std::size_t s = 0; s < mesh.Surfaces.size(); ++s) {
    const auto& faces = mesh.Surfaces[s]->Faces;
    for (std::size_t f = 0; f < faces.size(); ++f) {
      for (int index : {faces[f].a, faces[f].b, faces[f].c}) {
        if (index < 0 || index >= count) {
          return ::testing::AssertionFailure() << "surface " << s << " face " << f << " index "
                                               << index << " outside 0.." << count - 1;
        }
      }
    }
  }
  return ::testing::AssertionSuccess();
}

namespace detail {

using Key = std::tuple<float, float, float, int>;

inline Key VertexKey(const KGeometryResource& mesh, int index, EdgeKey by) {
  if (by == EdgeKey::ByIndex) return Key{0.0f, 0.0f, 0.0f, index};
  const KPoint& p = mesh.Vertices[static_cast<std::size_t>(index)].Position;
  // +0 and -0 are one position.
  return Key{p.x + 0.0f, p.y + 0.0f, p.z + 0.0f, 0};
}

}  // namespace detail

inline ::testing::AssertionResult IsClosed(const KGeometryResource& mesh,
                                           EdgeKey by = EdgeKey::ByIndex) {
  if (auto range = IndicesInRange(mesh); !range) return range;
  using Edge = std::pair<detail::Key, detail::Key>;
  std::map<Edge, int> directed;
  for (const auto& surface : mesh.Surfaces) {
    for (const KFace& face : surface->Faces) {
      const std::array<int, 3> corners{face.a, face.b, face.c};
      for (int k = 0; k < 3; ++k) {
        const auto from = detail::VertexKey(mesh, corners[k], by);
        const auto to = detail::VertexKey(mesh, corners[(k + 1) % 3], by);
        if (from == to) return ::testing::AssertionFailure() << "a face has a collapsed edge";
        ++directed[{from, to}];
      }
    }
  }
  for (const auto& [edge, uses] : directed) {
    auto reverse = directed.find({edge.second, edge.first});
    const int back = reverse == directed.end() ? 0 : reverse->second;
    if (uses != 1 || back != 1) {
      std::ostringstream where;
      const auto& [x0, y0, z0, i0] = edge.first;
      const auto& [x1, y1, z1, i1] = edge.second;
      where << "edge (" << x0 << "," << y0 << "," << z0 << "#" << i0 << ") -> (" << x1 << "," << y1
            << "," << z1 << "#" << i1 << ") used " << uses << " times, reversed " << back
            << " times";
      return ::testing::AssertionFailure() << where.str();
    }
  }
  return ::testing::AssertionSuccess();
}

// Six times the signed volume, from the origin to every face.
inline double SignedVolume(const KGeometryResource& mesh) {
  double sum = 0.0;
  for (const auto& surface : mesh.Surfaces) {
    for (const KFace& face : surface->Faces) {
      const KPoint& a = mesh.Vertices[static_cast<std::size_t>(face.a)].Position;
      const KPoint& b = mesh.Vertices[static_cast<std::size_t>(face.b)].Position;
      const KPoint& c = mesh.Vertices[static_cast<std::size_t>(face.c)].Position;
      sum += double{a.x} * (double{b.y} * c.z - double{b.z} * c.y) -
             double{a.y} * (double{b.x} * c.z - double{b.z} * c.x) +
             double{a.z} * (double{b.x} * c.y - double{b.y} * c.x);
    }
  }
  return sum / 6.0;
}

inline ::testing::AssertionResult FacesOutward(const KGeometryResource& mesh) {
  if (auto range = IndicesInRange(mesh); !range) return range;
  const double volume = SignedVolume(mesh);
  if (volume > 0.0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "signed volume " << volume << " is not positive";
}

inline ::testing::AssertionResult IsSoundClosedMesh(const KGeometryResource& mesh,
                                                    EdgeKey by = EdgeKey::ByIndex) {
  if (auto closed = IsClosed(mesh, by); !closed) return closed;
  return FacesOutward(mesh);
}

}  // namespace MeshCheck
