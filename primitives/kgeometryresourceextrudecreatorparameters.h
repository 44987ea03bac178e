#pragma once

#include <cstdint>

// The parameters of the radial and linear extrusions (chunks 0x6100 and
// 0x6200, 12 bytes before the profile record).
struct KGeometryResourceExtrudeCreatorParameters {
  // Radial: angular steps around the axis; linear: steps along the depth.
  std::int32_t Segments = 10;
  // Radial: distance from the profile's lowest point to the axis; linear:
  // depth of the prism; in scene units.
  float Height = 0.4f;
  std::int32_t Type = 1;  // 1 radial, 0 linear
};
