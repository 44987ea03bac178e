#pragma once

#include <list>

#include "core/kvector.h"
#include "mesh/kgeometryresource.h"

// One element of an array resource: another resource of the scene, placed at
// an offset.
struct KGeometryResourceArrayElement {
  unsigned ResourceId = 0;
  KVector Offset;
};

// A resource without a mesh of its own, made of other resources of the scene
// (the letters of a 3D text). Counting, bounding, picking and the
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
  // The first element hit, in list order, answers.
  bool HitTest(const KMouseInfo& mouse, const KProjectionInfo& projection, const KMatrix& matrix,
               float& depth, bool wireframe) override;
  // The first element decides for the whole array.
  bool IsTransparent(const KProjectionInfo& projection) override;

  // Removes the elements; the referenced resources stay in the scene.
  void Clear();

  std::list<KGeometryResourceArrayElement> Elements;
};
