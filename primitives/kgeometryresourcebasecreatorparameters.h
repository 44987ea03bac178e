#pragma once

// The parameters every creator has (chunk 0x5F00, 16 bytes).
struct KGeometryResourceBaseCreatorParameters {
  int DistortionType = 0;  // 0 none, 1 noise
  float DistortionMaxRange = 0.05f;  // amplitude of the noise, scene units
  int MaterialId = 0;  // the scene material that the surfaces use
  int SmoothAngle = 30;  // crease angle of the normals, degrees
};
