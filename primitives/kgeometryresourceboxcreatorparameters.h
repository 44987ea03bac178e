#pragma once

// The parameters of the box (chunk 0x6500, 42 bytes; the chunk stores the
// logical sum before the lines mode).
struct KGeometryResourceBoxCreatorParameters {
  float Size = 1.0f;  // edge length of the cube
  int Segments = 1;  // cells along each edge of each side
  bool Tiling = false;  // build only the cells of the tile pattern
  bool SkewTiling = false;  // with tiling: the diagonal (half-cell) pattern
  int FilledAxis1 = 3;  // axis 1 is the row index of a side
  int FilledAxis2 = 1;  // axis 2 is the column index
  int EmptyAxis1 = 1;
  int EmptyAxis2 = 2;
  int OffsetAxis1 = 0;
  int OffsetAxis2 = 0;
  int LinesMode = 0;  // 0 edge lines, 1 grid lines, 2 skew lines
  int LogicalSum = 1;  // 0 or, 1 and, 2 equality
};
