#pragma once

#include <cstdint>

// The parameters of the sphere (chunk 0x6600, 40 bytes).
struct KGeometryResourceSphereCreatorParameters {
  float Radius = 1.0f;
  std::int32_t Sides = 30;      // segments around the z axis; (sides + 1) div 2 latitude bands
  bool HorizontalLines = true;  // the latitude circles are drawn
  bool VerticalLines = true;    // the meridians are drawn
  bool EmptyPole = false;       // the meridians stop at the first and last circle
  bool Tiling = false;          // build only the cells of the tile pattern
  std::int32_t FilledAxis1 = 1;
  std::int32_t FilledAxis2 = 1;
  std::int32_t EmptyAxis1 = 1;
  std::int32_t EmptyAxis2 = 1;
  std::int32_t OffsetAxis1 = 0;
  std::int32_t OffsetAxis2 = 0;
  std::int32_t LogicalSum = 2;  // 0 or, 1 and, 2 equality
};
