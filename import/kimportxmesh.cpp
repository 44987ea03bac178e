#include "import/kimportxmesh.h"

#include <algorithm>
#include <cmath>

#include "core/klog.h"
#include "core/kmemory.h"
#include "core/kpoint.h"
#include "core/kvector.h"
#include "mesh/kedgevertex.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "primitives/kgeometryresourcegeometrycreator.h"

KImportXTriangle::KImportXTriangle(const KFace& face)
    : a(face.a),
      b(face.b),
      c(face.c),
      EdgeFlags{face.EdgeFlags[0], face.EdgeFlags[1], face.EdgeFlags[2]} {}

KImportXTriangle::operator KFace() const {
  KFace face;
  face.a = a;
  face.b = b;
  face.c = c;
  face.EdgeFlags[0] = EdgeFlags[0];
  face.EdgeFlags[1] = EdgeFlags[1];
  face.EdgeFlags[2] = EdgeFlags[2];
  return face;
}

bool KImportXMesh::AddVertex(float x, float y, float z) {
  const KPoint placed = KPoint(x, y, z).Transform(meshTransform);
  if (!std::isfinite(placed.x) || !std::isfinite(placed.y) || !std::isfinite(placed.z)) {
    WriteErrorLog("KImportX vertex %zu is not finite", vertices.size());
    return false;
  }
  return AllocateOrLog("KImportX memory error (vertices)", [&] { vertices.emplace_back(placed); });
}

bool KImportXMesh::AddFace(std::uint32_t faceNumber, const std::uint32_t* corners,
                           std::size_t count) {
  if (count < 3) return true;
  if (count > MaxPolygonPoints) {
    WriteErrorLog("KImportX face %u has %zu corners, more than %zu", faceNumber, count,
                  MaxPolygonPoints);
    return false;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (corners[i] >= vertices.size()) {
      WriteErrorLog("KImportX face %u names vertex %u of %zu", faceNumber, corners[i],
                    vertices.size());
      return false;
    }
  }
  return AllocateOrLog("KImportX memory error (faces)", [&] {
    if (count == 3) {
      triangles.emplace_back(static_cast<int>(corners[0]), static_cast<int>(corners[1]),
                             static_cast<int>(corners[2]), 1);
      triangleSourceFace.push_back(faceNumber);
      return;
    }
    KContour contour;
    for (std::size_t i = 0; i < count; ++i)
      contour.emplace_back(static_cast<std::int32_t>(corners[i]), 1, 1);
    KVector normal(0.0f, 0.0f, 0.0f);
    triangulation_.ComputeContourNormal(contour, vertices, normal);
    normal *= -1.0f;
    polygonTriangles_.clear();
    const int made =
        triangulation_.Triangulate(contour, vertices, polygonTriangles_, normal, false, 0, false);
    for (const KFace& face : polygonTriangles_) triangles.emplace_back(face);
    triangleSourceFace.insert(triangleSourceFace.end(), static_cast<std::size_t>(std::max(made, 0)),
                              faceNumber);
  });
}

std::vector<std::vector<std::uint32_t>> KImportXMesh::SlotTriangles() const {
  std::vector<std::vector<std::uint32_t>> slots(
      materialCount > 0 ? static_cast<std::size_t>(materialCount) : 0);
  if (slots.empty()) return slots;
  // The slot of triangle t, or slots.size() for none.
  auto slotOf = [&](std::uint32_t t) -> std::size_t {
    if (slots.size() == 1) return 0;
    const std::uint32_t face = triangleSourceFace[t];
    const std::size_t slot = face < faceMaterials.size() ? faceMaterials[face] : 0;
    return slot < slots.size() ? slot : slots.size();
  };
  const auto count = static_cast<std::uint32_t>(triangles.size());
  if (slots.size() == 1) {
    slots[0].resize(count);
    for (std::uint32_t t = 0; t < count; ++t) slots[0][t] = t;
    return slots;
  }
  // Each list gets its exact room first.
  std::vector<std::size_t> sizes(slots.size() + 1, 0);
  for (std::uint32_t t = 0; t < count; ++t) ++sizes[slotOf(t)];
  for (std::size_t slot = 0; slot < slots.size(); ++slot) slots[slot].reserve(sizes[slot]);
  for (std::uint32_t t = 0; t < count; ++t) {
    const std::size_t slot = slotOf(t);
    if (slot < slots.size()) slots[slot].push_back(t);
  }
  return slots;
}

namespace {

// The new numbers of the vertices a slot's triangles use: each used vertex
// gets its rank among them in ascending order.
class SlotNumbers {
 public:
  // False when memory runs out.
  bool Make(const std::vector<KImportXTriangle>& triangles,
            const std::vector<std::uint32_t>& slotTriangles, std::size_t vertexCount) {
    return TryAllocate([&] {
      const std::size_t corners = 3 * slotTriangles.size();
      // A table over every vertex when the slot uses a good part of them, a
      // sorted list of the used ones otherwise; both number alike.
      byTable_ = vertexCount <= 4 * corners;
      if (byTable_) {
        table_.assign(vertexCount, -1);
        for (std::uint32_t t : slotTriangles) {
          const KImportXTriangle& triangle = triangles[t];
          table_[static_cast<std::size_t>(triangle.a)] = 0;
          table_[static_cast<std::size_t>(triangle.b)] = 0;
          table_[static_cast<std::size_t>(triangle.c)] = 0;
        }
        std::size_t usedCount = 0;
        for (std::size_t v = 0; v < vertexCount; ++v)
          if (table_[v] == 0) ++usedCount;
        used_.reserve(usedCount);
        for (std::size_t v = 0; v < vertexCount; ++v)
          if (table_[v] == 0) {
            table_[v] = static_cast<std::int32_t>(used_.size());
            used_.push_back(static_cast<std::uint32_t>(v));
          }
        return;
      }
      used_.reserve(corners);
      for (std::uint32_t t : slotTriangles) {
        const KImportXTriangle& triangle = triangles[t];
        used_.push_back(static_cast<std::uint32_t>(triangle.a));
        used_.push_back(static_cast<std::uint32_t>(triangle.b));
        used_.push_back(static_cast<std::uint32_t>(triangle.c));
      }
      std::sort(used_.begin(), used_.end());
      used_.erase(std::unique(used_.begin(), used_.end()), used_.end());
    });
  }
  // The used vertices, ascending.
  const std::vector<std::uint32_t>& Used() const { return used_; }
  int operator()(int index) const {
    if (byTable_) return table_[static_cast<std::size_t>(index)];
    return static_cast<int>(
        std::lower_bound(used_.begin(), used_.end(), static_cast<std::uint32_t>(index)) -
        used_.begin());
  }

 private:
  bool byTable_ = false;
  std::vector<std::int32_t> table_;
  std::vector<std::uint32_t> used_;
};

}  // namespace

bool KImportXMesh::FillResource(const std::vector<std::uint32_t>& slotTriangles,
                                KGeometryResource& resource) const {
  SlotNumbers renumber;
  if (!renumber.Make(triangles, slotTriangles, vertices.size())) {
    WriteErrorLog("KImportX memory error (slot)");
    return false;
  }
  const std::vector<std::uint32_t>& used = renumber.Used();

  // Each vertex and face is written once, whole, into room made for all of
  // them.
  KGeometrySurface* surface = resource.CreateSurface();
  if (surface == nullptr) return false;
  if (used.size() > static_cast<std::size_t>(KGeometryResource::MaxVertexCount) ||
      !resource.ReserveVertices(static_cast<int>(used.size())))
    return false;
  for (std::uint32_t v : used) resource.Vertices.emplace_back(vertices[v].Position);
  if (slotTriangles.size() > static_cast<std::size_t>(INT32_MAX) ||
      !surface->ReserveFaces(static_cast<int>(slotTriangles.size())))
    return false;

  const bool textured = vertices.size() == textureCoords.size();
  auto* creator = dynamic_cast<KGeometryResourceGeometryCreator*>(resource.Creator.get());
  if (textured && creator != nullptr) creator->CreatorParameters.Textured = true;
  for (std::uint32_t t : slotTriangles) {
    const KImportXTriangle& source = triangles[t];
    KFace& face = surface->Faces.emplace_back();
    if (textured) {
      face.uv[0] = textureCoords[static_cast<std::size_t>(source.a)];
      face.uv[1] = textureCoords[static_cast<std::size_t>(source.b)];
      face.uv[2] = textureCoords[static_cast<std::size_t>(source.c)];
    }
    face.a = renumber(source.a);
    face.b = renumber(source.b);
    face.c = renumber(source.c);
    face.EdgeFlags[0] = source.EdgeFlags[0];
    face.EdgeFlags[1] = source.EdgeFlags[1];
    face.EdgeFlags[2] = source.EdgeFlags[2];
    face.ShadingFlags = KFace::SmoothFace;
  }
  return true;
}
