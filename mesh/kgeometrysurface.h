#pragma once

#include <vector>

#include "core/kface.h"

class KGeometryResource;

// One surface of a mesh: the triangles that share one material, indexing the
// vertex array of the owning resource, with the parameters its creator copies
// into it. The drawing of a surface and the render state it needs (vertex
// buffers, build flags) belong to the OpenGL side and join this class there.
class KGeometrySurface {
 public:
  explicit KGeometrySurface(KGeometryResource* owner);
  ~KGeometrySurface();

  KGeometrySurface(const KGeometrySurface&) = delete;
  KGeometrySurface& operator=(const KGeometrySurface&) = delete;

  // Resizes the face array; new faces are default faces, existing faces keep
  // their values. False (and a log line) when the count cannot be held or
  // allocated, the faces unchanged.
  bool CreateFaces(int count);

  int GetFaceCount() const { return static_cast<int>(Faces.size()); }

  KGeometryResource* Owner;
  std::vector<KFace> Faces;
  bool HasTextureCoordinates = false;
  int SmoothAngle = 30;    // degrees
  int DistortionType = 0;  // 0 none, 1 noise
  float DistortionRange = 0.0f;
  unsigned MaterialId = 0;
};
