#pragma once

#include <cstdint>

// The parameters of the torus (chunk 0x6300, 47 bytes).
struct KGeometryResourceTorusCreatorParameters {
  float Radius1 = 1.0f;      // distance of the tube's centre line from the z axis
  float Radius2 = 0.3f;      // radius of the tube
  std::int32_t Sides1 = 30;  // segments around the z axis
  std::int32_t Sides2 = 15;  // segments around the tube
  bool Radius1Lines = true;  // the edges running around the z axis are drawn
  bool Radius2Lines = true;  // the edges running around the tube are drawn
  bool Tiling = false;       // build only the cells of the tile pattern
  std::int32_t FilledAxis1 = 1;
  std::int32_t FilledAxis2 = 1;
  std::int32_t EmptyAxis1 = 1;
  std::int32_t EmptyAxis2 = 1;
  std::int32_t OffsetAxis1 = 0;
  std::int32_t OffsetAxis2 = 0;
  std::int32_t LogicalSum = 2;  // 0 or, 1 and, 2 equality
};
