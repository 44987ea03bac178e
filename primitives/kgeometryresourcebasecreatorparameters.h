#pragma once

#include <cstdint>

// The parameters every creator has (chunk 0x5F00, 16 bytes).
struct KGeometryResourceBaseCreatorParameters {
  std::int32_t DistortionType = 0;   // 0 none, 1 noise
  float DistortionMaxRange = 0.05f;  // amplitude of the noise, scene units
  std::int32_t MaterialId = 0;       // the scene material that the surfaces use
  std::int32_t SmoothAngle = 30;     // crease angle of the normals, degrees
};
