#pragma once

#include <cstdint>

#include "core/kboundbox.h"
#include "core/kmatrix.h"

class KProjectionInfo;

// The mesh that a geometry instance places, as the instance sees it: its box
// under a matrix, its drawing and whether it belongs to the transparent pass.
// The meshes (mesh/) implement it and the scene lends them by id through
// KObjectScene::GetInstanceResource, so that this folder never includes the
// meshes.
class KInstanceResource {
 public:
  virtual ~KInstanceResource();

  // The box of every vertex position carried by matrix; the zero box for a
  // mesh without vertices.
  virtual KBoundBox GetBoundBox(const KMatrix& matrix) = 0;
  // The box of the vertex positions as they stand, into box, when the mesh
  // has vertices and every coordinate is finite; false otherwise (and for a
  // mesh that does not tell). Under a matrix that only scales and moves
  // along the axes, the box's corners then carry to GetBoundBox's box.
  virtual bool GetFinitePositionBox(KBoundBox& /*box*/) { return false; }
  // Draws the mesh under the current GL matrix.
  virtual void Draw(const KProjectionInfo& projection, int lightCount, bool wireframe) = 0;
  virtual bool IsTransparent(const KProjectionInfo& projection) = 0;
  // A number that changes whenever the vertex positions may have changed
  // and that no other mesh state of the run ever had, so that a box computed
  // at one version stays valid while the version does.
  virtual std::uint64_t GetGeometryVersion() = 0;
};
