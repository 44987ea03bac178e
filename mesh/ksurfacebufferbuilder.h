#pragma once

#include <functional>
#include <vector>

#include "core/kface.h"
#include "core/kvertex.h"

class KVertexBuffer;

// Turns a surface's faces into the triangle arrays of its four draw passes.
// Plain functions of the vertices and faces: they fill and upload the buffer
// given and need a GL context only for the upload itself.
//
// Front faces are counter-clockwise (a, b, c) as everywhere else in the
// program: the fill keeps the face's corner order.
class KSurfaceBufferBuilder {
 public:
  // Draws 0 to RAND_MAX, like rand(); the shake frequencies come from it.
  using Random = std::function<int()>;

  // One triangle per face: positions, normals (the vertex normals of a
  // smooth face when smooth is set, else the face normal three times) and,
  // when textureCoordinates is set, the (u, v, 0) texture coordinates of
  // one unit. Without them the corners are shared by position and normal
  // alone.
  static bool BuildFill(KVertexBuffer& buffer, const std::vector<KVertex>& vertices,
                        const std::vector<KFace>& faces, bool smooth,
                        bool textureCoordinates = true);
  // Two triangles for every visible edge (edge flags a-b, b-c, c-a); each
  // vertex carries the other end, the third corner and (side, end, shake
  // frequency) in three texture units. Frequencies f = r mod 10 and
  // g = r mod 10 + 5, two draws per edge.
  static bool BuildLines(KVertexBuffer& buffer, const std::vector<KVertex>& vertices,
                         const std::vector<KFace>& faces, const Random& random);
  // The same strips for all three edges of every face, without shaking.
  static bool BuildOutline(KVertexBuffer& buffer, const std::vector<KVertex>& vertices,
                           const std::vector<KFace>& faces);
  // Two triangles per vertex, each with the vertex at all three corners and
  // the corner's offset (+-0.5, +-0.5, 0) as texture coordinates.
  static bool BuildPoints(KVertexBuffer& buffer, const std::vector<KVertex>& vertices);

  // The number of visible edges of the faces.
  static long long CountVisibleEdges(const std::vector<KFace>& faces);
};
