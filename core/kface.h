#pragma once

#include "core/kuvcoordinates.h"
#include "core/kvector.h"

// One triangle of a mesh.
class KFace {
 public:
  // Bit of ShadingFlags: a smooth face, lit with its three vertex normals
  // when its material shades smoothly; otherwise lit with the face normal.
  static constexpr int SmoothFace = 1;

  // Indices of the corners in the mesh's vertex vector.
  int a = 0;
  int b = 0;
  int c = 0;
  // Texture coordinates of corners a, b, c.
  KUVCoordinates uv[3];
  // Visibility of edges a-b, b-c, c-a (nonzero: visible); line styles are
  // drawn only along visible edges.
  unsigned char EdgeFlags[3] = {0, 0, 0};
  int ShadingFlags = 0;
  // Unit normal of the triangle.
  KVector FaceNormal;
  // Normals at corners a, b, c.
  KVector VertexNormals[3];

  KFace() = default;
  KFace(const KFace& other) = default;
  // Copies everything but the vertex normals, which keep the destination's
  // values: whoever copies faces recomputes the normals afterwards.
  KFace& operator=(const KFace& other);
};
