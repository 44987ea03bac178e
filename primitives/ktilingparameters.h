#pragma once

#include <cstdint>

// The fields of the tile pattern (KTilePattern) that the parameter blocks of
// the box, the plane, the sphere and the torus share: whether only the
// pattern's cells are built, the filled and empty run lengths and the
// offsets along the two axes, and how the two axes combine. The template
// arguments are the defaults of the block that holds them; the blocks'
// setters are KGeometryResourceParametricCreator's.
template <std::int32_t Filled1, std::int32_t Filled2, std::int32_t Empty1, std::int32_t Empty2,
          std::int32_t Sum>
struct KTilingParameters {
  bool Tiling = false;  // build only the cells of the tile pattern
  std::int32_t FilledAxis1 = Filled1;
  std::int32_t FilledAxis2 = Filled2;
  std::int32_t EmptyAxis1 = Empty1;
  std::int32_t EmptyAxis2 = Empty2;
  std::int32_t OffsetAxis1 = 0;
  std::int32_t OffsetAxis2 = 0;
  std::int32_t LogicalSum = Sum;  // 0 or, 1 and, 2 equality
};
