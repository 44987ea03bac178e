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
      KFace face;
      face.a = static_cast<int>(corners[0]);
      face.b = static_cast<int>(corners[1]);
      face.c = static_cast<int>(corners[2]);
      face.EdgeFlags[0] = face.EdgeFlags[1] = face.EdgeFlags[2] = 1;
      triangles.push_back(face);
      triangleSourceFace.push_back(faceNumber);
      return;
    }
    KContour contour;
    for (std::size_t i = 0; i < count; ++i)
      contour.emplace_back(static_cast<std::int32_t>(corners[i]), 1, 1);
    KVector normal(0.0f, 0.0f, 0.0f);
    triangulation_.ComputeContourNormal(contour, vertices, normal);
    normal *= -1.0f;
    const int made =
        triangulation_.Triangulate(contour, vertices, triangles, normal, false, 0, false);
    triangleSourceFace.insert(triangleSourceFace.end(), static_cast<std::size_t>(std::max(made, 0)),
                              faceNumber);
  });
}

std::vector<std::vector<std::uint32_t>> KImportXMesh::SlotTriangles() const {
  std::vector<std::vector<std::uint32_t>> slots(
      materialCount > 0 ? static_cast<std::size_t>(materialCount) : 0);
  if (slots.empty()) return slots;
  for (std::uint32_t t = 0; t < triangles.size(); ++t) {
    std::size_t slot = 0;
    if (slots.size() > 1) {
      const std::uint32_t face = triangleSourceFace[t];
      if (face < faceMaterials.size()) slot = faceMaterials[face];
      if (slot >= slots.size()) continue;
    }
    slots[slot].push_back(t);
  }
  return slots;
}

bool KImportXMesh::FillResource(const std::vector<std::uint32_t>& slotTriangles,
                                KGeometryResource& resource) const {
  // The vertices the slot uses, ascending, and their new numbers.
  std::vector<std::uint32_t> used;
  if (!AllocateOrLog("KImportX memory error (slot)", [&] {
        used.reserve(slotTriangles.size() * 3);
        for (std::uint32_t t : slotTriangles) {
          const KFace& face = triangles[t];
          used.push_back(static_cast<std::uint32_t>(face.a));
          used.push_back(static_cast<std::uint32_t>(face.b));
          used.push_back(static_cast<std::uint32_t>(face.c));
        }
        std::sort(used.begin(), used.end());
        used.erase(std::unique(used.begin(), used.end()), used.end());
      }))
    return false;
  auto renumber = [&](int index) {
    return static_cast<int>(
        std::lower_bound(used.begin(), used.end(), static_cast<std::uint32_t>(index)) -
        used.begin());
  };

  KGeometrySurface* surface = resource.CreateSurface();
  if (surface == nullptr) return false;
  if (used.size() > static_cast<std::size_t>(KGeometryResource::MaxVertexCount) ||
      !resource.CreateVertices(static_cast<int>(used.size())))
    return false;
  for (std::size_t i = 0; i < used.size(); ++i)
    resource.Vertices[i].Position = vertices[used[i]].Position;
  if (slotTriangles.size() > static_cast<std::size_t>(INT32_MAX) ||
      !surface->CreateFaces(static_cast<int>(slotTriangles.size())))
    return false;

  const bool textured = vertices.size() == textureCoords.size();
  auto* creator = dynamic_cast<KGeometryResourceGeometryCreator*>(resource.Creator.get());
  if (textured && creator != nullptr) creator->CreatorParameters.Textured = true;
  for (std::size_t j = 0; j < slotTriangles.size(); ++j) {
    const KFace& source = triangles[slotTriangles[j]];
    KFace& face = surface->Faces[j];
    face = source;
    if (textured) {
      face.uv[0] = textureCoords[static_cast<std::size_t>(source.a)];
      face.uv[1] = textureCoords[static_cast<std::size_t>(source.b)];
      face.uv[2] = textureCoords[static_cast<std::size_t>(source.c)];
    }
    face.a = renumber(source.a);
    face.b = renumber(source.b);
    face.c = renumber(source.c);
    face.ShadingFlags = KFace::SmoothFace;
  }
  return true;
}
