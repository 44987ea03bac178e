#pragma once

// A scene with a history and an observer, resources built through the
// creator factory, and helpers to read the edge flags and records of the
// meshes the creators build.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/kstreamutils.h"
#include "history/khistory.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "primitives/kgeometryresourceboxcreator.h"
#include "scene/kscene.h"
#include "scene/ksceneobserver.h"
#include "support/recordbytes.h"

// Counts what the scene tells its observer.
class CountingObserver : public KSceneObserver {
 public:
  void OnSceneRedraw(KScene*) override { ++redraws; }
  void OnSceneModified(KScene*) override { ++modifications; }
  void OnSelectionChanged(KScene*) override {}
  void OnAnimationChanged(KScene*) override {}

  int redraws = 0;
  int modifications = 0;
};

class CreatorWorld {
 public:
  CreatorWorld() : scene(&history) { scene.AddObserver(&observer); }

  // A resource of the type with its creator (the mesh is built at once).
  KGeometryResource* Make(int type, int materialId = 0) {
    resources.push_back(std::make_unique<KGeometryResource>(&scene, &history, nextId++, materialId,
                                                            type, "Test", ""));
    return resources.back().get();
  }

  KHistory history;
  KScene scene;
  CountingObserver observer;
  std::vector<std::unique_ptr<KGeometryResource>> resources;
  unsigned nextId = 0x200001;
};

inline int FaceCount(const KGeometryResource& mesh) {
  int count = 0;
  for (const auto& surface : mesh.Surfaces) count += surface->GetFaceCount();
  return count;
}

inline int VertexCount(const KGeometryResource& mesh) {
  return static_cast<int>(mesh.Vertices.size());
}

// The edge flags of a face as bits: 1 for the edge a-b, 2 for b-c, 4 for c-a.
inline int EdgeBits(const KFace& face) {
  return face.EdgeFlags[0] | face.EdgeFlags[1] << 1 | face.EdgeFlags[2] << 2;
}

// The box creator of a resource, or null.
inline KGeometryResourceBoxCreator* Box(KGeometryResource* resource) {
  return dynamic_cast<KGeometryResourceBoxCreator*>(resource->Creator.get());
}

// The creator's own record, as it writes it into the scene document.
inline std::string CreatorBody(KGeometryResourceCreator* creator) {
  return RecordBytes([&](std::ostream& out, int& size) { return creator->SaveData(out, size); });
}

// The flagged edges of a mesh as undirected vertex pairs, and how many face
// edges carry a flag.
struct FlaggedEdges {
  std::set<std::pair<int, int>> edges;
  int faceEdges = 0;
};

inline FlaggedEdges GetFlaggedEdges(const KGeometryResource& mesh) {
  FlaggedEdges result;
  for (const auto& surface : mesh.Surfaces) {
    for (const KFace& face : surface->Faces) {
      const int corners[3] = {face.a, face.b, face.c};
      for (int k = 0; k < 3; ++k) {
        if (!face.EdgeFlags[k]) continue;
        const int from = corners[k];
        const int to = corners[(k + 1) % 3];
        result.edges.insert({std::min(from, to), std::max(from, to)});
        ++result.faceEdges;
      }
    }
  }
  return result;
}

// How many coordinates differ between the two ends of an edge: 1 for an edge
// along an axis (a grid line), 2 for a diagonal of a cell.
inline int DifferingAxes(const KGeometryResource& mesh, std::pair<int, int> edge) {
  const KPoint& a = mesh.Vertices[static_cast<size_t>(edge.first)].Position;
  const KPoint& b = mesh.Vertices[static_cast<size_t>(edge.second)].Position;
  return (a.x != b.x) + (a.y != b.y) + (a.z != b.z);
}
