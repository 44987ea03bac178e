#pragma once

#include <cstdint>

#include "primitives/ktilingparameters.h"

// The parameters of the box (chunk 0x6500, 42 bytes; the chunk stores the
// logical sum before the lines mode). The tile pattern's axis 1 is the row
// index of a side, axis 2 the column index.
struct KGeometryResourceBoxCreatorParameters : KTilingParameters<3, 1, 1, 2, 1> {
  float Size = 1.0f;           // edge length of the cube
  std::int32_t Segments = 1;   // cells along each edge of each side
  bool SkewTiling = false;     // with tiling: the diagonal (half-cell) pattern
  std::int32_t LinesMode = 0;  // 0 edge lines, 1 grid lines, 2 skew lines
};
