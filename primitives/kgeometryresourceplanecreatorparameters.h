#pragma once

#include <cstdint>

// The parameters of the plane (chunk 0x6700, 41 bytes).
struct KGeometryResourcePlaneCreatorParameters {
  float Size = 2.0f;           // edge length; the plane spans -size/2 .. size/2 in x and y
  std::int32_t Sides = 2;      // cells along each edge
  std::int32_t LinesMode = 0;  // 0 outline lines, any other value grid lines
  bool Tiling = false;         // build only the cells of the tile pattern
  std::int32_t FilledAxis1 = 1;
  std::int32_t FilledAxis2 = 1;
  std::int32_t EmptyAxis1 = 1;
  std::int32_t EmptyAxis2 = 1;
  std::int32_t OffsetAxis1 = 0;
  std::int32_t OffsetAxis2 = 0;
  std::int32_t LogicalSum = 2;  // 0 or, 1 and, 2 equality
};
