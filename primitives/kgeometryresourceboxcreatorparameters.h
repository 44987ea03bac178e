#pragma once

#include <cstdint>

// The parameters of the box (chunk 0x6500, 42 bytes; the chunk stores the
// logical sum before the lines mode).
struct KGeometryResourceBoxCreatorParameters {
  float Size = 1.0f;             // edge length of the cube
  std::int32_t Segments = 1;     // cells along each edge of each side
  bool Tiling = false;           // build only the cells of the tile pattern
  bool SkewTiling = false;       // with tiling: the diagonal (half-cell) pattern
  std::int32_t FilledAxis1 = 3;  // axis 1 is the row index of a side
  std::int32_t FilledAxis2 = 1;  // axis 2 is the column index
  std::int32_t EmptyAxis1 = 1;
  std::int32_t EmptyAxis2 = 2;
  std::int32_t OffsetAxis1 = 0;
  std::int32_t OffsetAxis2 = 0;
  std::int32_t LinesMode = 0;   // 0 edge lines, 1 grid lines, 2 skew lines
  std::int32_t LogicalSum = 1;  // 0 or, 1 and, 2 equality
};
