#pragma once

#include <cstdint>

#include "primitives/ktilingparameters.h"

// The parameters of the sphere (chunk 0x6600, 40 bytes).
struct KGeometryResourceSphereCreatorParameters : KTilingParameters<1, 1, 1, 1, 2> {
  float Radius = 1.0f;
  std::int32_t Sides = 30;      // segments around the z axis; (sides + 1) div 2 latitude bands
  bool HorizontalLines = true;  // the latitude circles are drawn
  bool VerticalLines = true;    // the meridians are drawn
  bool EmptyPole = false;       // the meridians stop at the first and last circle
};
