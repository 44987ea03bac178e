#pragma once

#include <cstdint>

#include "primitives/ktilingparameters.h"

// The parameters of the plane (chunk 0x6700, 41 bytes).
struct KGeometryResourcePlaneCreatorParameters : KTilingParameters<1, 1, 1, 1, 2> {
  float Size = 2.0f;           // edge length; the plane spans -size/2 .. size/2 in x and y
  std::int32_t Sides = 2;      // cells along each edge
  std::int32_t LinesMode = 0;  // 0 outline lines, any other value grid lines
};
