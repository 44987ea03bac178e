#pragma once

// Small meshes and a creator for the mesh tests.

#include <initializer_list>
#include <istream>
#include <ostream>
#include <vector>

#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "primitives/kgeometryresourcebasecreator.h"

// A creator of a chosen type that counts its Create calls and builds nothing.
class TestCreator : public KGeometryResourceBaseCreator {
 public:
  TestCreator(KGeometryResource* resource, int type, int materialId, bool storesGeometry = false)
      : KGeometryResourceBaseCreator(nullptr, resource, materialId),
        type(type),
        storesGeometry(storesGeometry) {}
  bool SaveData(std::ostream&, int&) override { return true; }
  bool LoadData(std::istream&, int) override { return true; }
  bool LoadParameters(std::istream&) override { return true; }
  bool Create() override {
    ++creates;
    return true;
  }
  int GetType() override { return type; }
  int GetChildResourceCount() override { return type == 8 ? 128 : 0; }
  bool StoresGeometry() override { return storesGeometry; }

  int type;
  bool storesGeometry;
  int creates = 0;
};

// Gives a resource a test creator (the resource owns it).
inline TestCreator* AttachCreator(KGeometryResource& resource, int type, int materialId,
                                  bool storesGeometry = false) {
  delete resource.Creator;
  auto* creator = new TestCreator(&resource, type, materialId, storesGeometry);
  resource.Creator = creator;
  return creator;
}

struct FaceSpec {
  int a, b, c;
};

// Fills a resource (vertices, then one surface per face list).
inline void FillMesh(KGeometryResource& mesh, const std::vector<KPoint>& points,
                     std::initializer_list<std::vector<FaceSpec>> surfaces) {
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
inline std::vector<FaceSpec> CubeFaces() {
  return {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
}
