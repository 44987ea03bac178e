#pragma once

// Small meshes and a creator for the mesh tests.

#include <initializer_list>
#include <istream>
#include <memory>
#include <ostream>
#include <vector>

#include "mesh/kgeometryresource.h"
#include "mesh/kgeometryresourcecreator.h"
#include "mesh/kgeometrysurface.h"

// A creator of a chosen type, on the resource's own interface, that counts
// its Create calls and Assign sources and builds nothing.
class TestCreator : public KGeometryResourceCreator {
 public:
  TestCreator(int type, int materialId, bool storesGeometry = false)
      : type(type), materialId(materialId), storesGeometry(storesGeometry) {}
  void Notify(KObject*, int) override {}
  bool SaveData(std::ostream&, int&) override { return true; }
  bool LoadData(std::istream&, int) override { return true; }
  bool LoadParameters(std::istream&) override { return true; }
  bool Init() override { return true; }
  bool Create() override {
    ++creates;
    return true;
  }
  KGeometryResourceCreatorType GetType() override {
    return static_cast<KGeometryResourceCreatorType>(type);
  }
  int GetChildResourceCount() override { return type == 8 ? 128 : 0; }
  bool SupportsTexture() override { return false; }
  KGeometryResourceCreator* Assign(KGeometryResourceCreator* other) override {
    assigned = other;
    return other;
  }
  bool StoresGeometry() override { return storesGeometry; }
  int GetMaterialId() const override { return materialId; }
  void StoreMaterialId(int id) override { materialId = id; }

  int type;
  int materialId;
  bool storesGeometry;
  int creates = 0;
  KGeometryResourceCreator* assigned = nullptr;
};

// Gives a resource a test creator (the resource owns it).
inline TestCreator* AttachCreator(KGeometryResource& resource, int type, int materialId,
                                  bool storesGeometry = false) {
  auto creator = std::make_unique<TestCreator>(type, materialId, storesGeometry);
  TestCreator* attached = creator.get();
  resource.Creator = std::move(creator);
  return attached;
}

struct FaceIndices {
  int a, b, c;
};

// Fills a resource (vertices, then one surface per face list).
inline void FillMesh(KGeometryResource& mesh, const std::vector<KPoint>& points,
                     std::initializer_list<std::vector<FaceIndices>> surfaces) {
  mesh.CreateVertices(static_cast<int>(points.size()));
  for (std::size_t i = 0; i < points.size(); ++i) mesh.Vertices[i].Position = points[i];
  for (const auto& faces : surfaces) {
    KGeometrySurface* surface = mesh.CreateSurface();
    surface->CreateFaces(static_cast<int>(faces.size()));
    for (std::size_t i = 0; i < faces.size(); ++i) {
      surface->Faces[i].a = faces[i].a;
      surface->Faces[i].b = faces[i].b;
      surface->Faces[i].c = faces[i].c;
    }
  }
}

// The unit cube from (0,0,0) to (1,1,1): eight shared corners, twelve faces
// wound counter-clockwise seen from outside.
inline std::vector<KPoint> CubeCorners() {
  return {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
}
inline std::vector<FaceIndices> CubeFaces() {
  return {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
}
