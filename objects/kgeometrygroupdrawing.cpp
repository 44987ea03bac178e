/*
 * Computes a group's box by walking its members depth first, passing each level its own copy of
 * the matrix.
 */
#include <algorithm>

#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/kobjectscene.h"

KBoundBox KGeometryGroup::GetBoundBox(KMatrix matrix) const {
  std::vector<const KGeometryGroup*> path;
  return BoundBoxWithin(matrix, path);
}

KBoundBox KGeometryGroup::BoundBoxWithin(KMatrix matrix,
                                         std::vector<const KGeometryGroup*>& path) const {
  if (Scene == nullptr) return KBoundBox();
  // The path holds only the groups now open, so a loop is cut while a group reached again through
  // a separate branch is still measured.
  if (path.size() >= static_cast<std::size_t>(MaxGroupDepth) ||
      std::find(path.begin(), path.end(), this) != path.end())
    return KBoundBox();
  MultLocalMatrix(matrix, true);
  path.push_back(this);
  KBoundBox box;
  bool first = true;
  for (const std::uint32_t id : Parameters.ChildIds) {
    KBoundBox child;
    if (const KGeometryGroup* group = Scene->GetGeometryGroup(id)) {
      KMatrix m = matrix;
      group->MultAnimatedMatrix(m, true);
      child = group->BoundBoxWithin(m, path);
    } else if (const KGeometryInstance* instance = Scene->GetGeometryInstance(id)) {
      KMatrix m = matrix;
      instance->MultAnimatedMatrix(m, true);
      child = instance->GetBoundBox(m);
    }
    // The first box is assigned, not added, because adding to the empty start box would pull the
    // origin into the result.
    if (first) {
      box = child;
      first = false;
    } else {
      box.Add(child);
    }
  }
  path.pop_back();
  return box;
}
