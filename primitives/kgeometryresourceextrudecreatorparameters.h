#pragma once

// The parameters of the radial and linear extrusions (chunks 0x6100 and
// 0x6200, 12 bytes before the profile record).
struct KGeometryResourceExtrudeCreatorParameters {
  // Radial: angular steps around the axis; linear: steps along the depth.
  int Segments = 10;
  // Radial: distance from the profile's lowest point to the axis; linear:
  // depth of the prism; in scene units.
  float Height = 0.4f;
  int Type = 1;  // 1 radial, 0 linear
};
