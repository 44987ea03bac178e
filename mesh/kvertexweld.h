#pragma once

#include <memory>
#include <vector>

#include "core/kvertex.h"

class KGeometrySurface;

// The welding of a mesh's vertices: every vertex of the array that shares
// its position with others becomes one, the faces of every surface are
// renumbered to the survivors, and vertices that no face uses are dropped.
// Normals are left to the caller (KGeometryResource::WeldVertices).
class KVertexWeld {
 public:
  // For each vertex, the number of the vertex that represents its position.
  // Positions are sorted in descending exact order (the vertex number
  // breaking ties) and grouped into runs whose members equal (with the
  // point tolerance) the first of the run, which represents them all. A
  // position with a NaN or an infinite coordinate equals nothing and
  // represents itself.
  static std::vector<int> Representatives(const std::vector<KVertex>& vertices);

  // Welds in place: faces are moved onto the representatives, the used
  // representatives are kept in their order and the faces renumbered to
  // them. Fewer than two vertices: nothing changes. Cancelled by the user
  // (KProgress) half way, the mesh is left empty.
  static void Weld(std::vector<KVertex>& vertices,
                   const std::vector<std::unique_ptr<KGeometrySurface>>& surfaces);
  // The weld in steps, for a caller that renumbers the faces in a pass of
  // its own: the vertices become the representatives, in their order, and
  // the result takes each old vertex number to its representative's new
  // number. The faces are left as they are, and the vertices that no face
  // uses stay until DropUnused, once the faces are on the new numbers.
  // The pass tells its progress (KProgress::Step); once the user cancels it
  // ends with an empty result and the vertices half merged, which the
  // caller then drops with the faces.
  static std::vector<int> Merge(std::vector<KVertex>& vertices);
  // Drops the vertices that no face uses; the others keep their order and
  // the faces are renumbered to them.
  static void DropUnused(std::vector<KVertex>& vertices,
                         const std::vector<std::unique_ptr<KGeometrySurface>>& surfaces);
};
