#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "core/kvector.h"
#include "mesh/kgeometryresource.h"

// One element of an array resource: another resource of the scene, placed at
// an offset.
struct KGeometryResourceArrayElement {
  unsigned ResourceId = 0;
  KVector Offset;
};

// A resource without a mesh of its own, made of other resources of the scene
// (the letters of a 3D text). Counting, bounding, drawing, picking and the
// transparency question go to the referenced resources, which the scene owns.
class KGeometryResourceArray : public KGeometryResource {
 public:
  KGeometryResourceArray(KMeshScene* scene, KHistory* history, unsigned id, int materialId,
                         int creatorType, const std::string& name, const std::string& secondName);
  ~KGeometryResourceArray() override;

  bool CreateVertices(int count) override;
  KGeometrySurface* CreateSurface() override;
  int GetFaceCount() override;
  int GetVertexCount() override;
  KBoundBox GetBoundBox(const KMatrix& matrix) override;
  // False: the array's box is its elements' boxes, not its own vertices'.
  bool GetFinitePositionBox(KBoundBox& box) override;
  // Draws each element's resource moved by the element's offset under the
  // current GL matrix, in list order.
  void Draw(const KProjectionInfo& projection, int lightCount, bool wireframe) override;
  // The first element hit, in list order, answers.
  bool HitTest(const KMouseInfo& mouse, const KProjectionInfo& projection, const KMatrix& matrix,
               float& depth, bool wireframe) override;
  // The first element decides for the whole array.
  bool IsTransparent(const KProjectionInfo& projection) override;
  // Moves on when the element list or the version of a resource it names
  // changed since the last call.
  std::uint64_t GetGeometryVersion() override;

  // Removes the elements; the referenced resources stay in the scene.
  void Clear();

  std::list<KGeometryResourceArrayElement> Elements;

 private:
  // What the last GetGeometryVersion saw of each element: its resource id,
  // offset and the resource's version (0 when the scene lacked it).
  struct ElementState {
    unsigned ResourceId;
    KVector Offset;
    std::uint64_t Version;
  };
  std::vector<ElementState> seenElements_;
};
