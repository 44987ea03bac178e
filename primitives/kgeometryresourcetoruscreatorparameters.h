#pragma once

#include <cstdint>

#include "primitives/ktilingparameters.h"

// The parameters of the torus (chunk 0x6300, 47 bytes).
struct KGeometryResourceTorusCreatorParameters : KTilingParameters<1, 1, 1, 1, 2> {
  float Radius1 = 1.0f;      // distance of the tube's centre line from the z axis
  float Radius2 = 0.3f;      // radius of the tube
  std::int32_t Sides1 = 30;  // segments around the z axis
  std::int32_t Sides2 = 15;  // segments around the tube
  bool Radius1Lines = true;  // the edges running around the z axis are drawn
  bool Radius2Lines = true;  // the edges running around the tube are drawn
};
