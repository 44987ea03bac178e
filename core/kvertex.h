#pragma once

#include "core/kpoint.h"

// A vertex of a mesh. Vertex normals live in the faces; the normal point is
// the hit test's scratch space (it keeps the projected position).
class KVertex {
 public:
  KPoint Position;
  KPoint Normal;

  KVertex() = default;
  explicit KVertex(const KPoint& position) : Position(position) {}
};
