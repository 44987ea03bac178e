#pragma once

#include <memory>
#include <vector>

#include "core/kvertex.h"

class KGeometrySurface;

// The normals of a mesh, surface by surface: each face's unit normal, and
// at each corner the smooth normal of its vertex: the normals of the
// surface's faces at that vertex that lie within the surface's smooth angle
// of the corner's own face, summed in face order (the own face once, at its
// first place there), made unit length. Corners that sum the same faces get
// the very same bits, so that they share a vertex in the buffers.
//
// Large surfaces are shared out between threads in a way that keeps every
// sum in its order: the result is that of one thread. The work tells its
// progress (KProgress, from the calling thread) and stops once the user
// cancels, the normals (and a renumbering) then half done.
class KVertexNormals {
 public:
  // Computes every surface's normals. With a renumbering (the weld's:
  // vertex number to its number among the kept vertices), every face's
  // corners are renumbered through it first, in the same pass. The result
  // is the number of vertices that some face uses.
  static std::size_t Compute(const std::vector<KVertex>& vertices,
                             const std::vector<std::unique_ptr<KGeometrySurface>>& surfaces,
                             const std::vector<int>* renumbering = nullptr);
};
