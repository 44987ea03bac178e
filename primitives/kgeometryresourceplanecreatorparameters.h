#pragma once

// The parameters of the plane (chunk 0x6700, 41 bytes).
struct KGeometryResourcePlaneCreatorParameters {
  float Size = 2.0f;  // edge length; the plane spans -size/2 .. size/2 in x and y
  int Sides = 2;  // cells along each edge
  int LinesMode = 0;  // 0 outline lines, any other value grid lines
  bool Tiling = false;  // build only the cells of the tile pattern
  int FilledAxis1 = 1;
  int FilledAxis2 = 1;
  int EmptyAxis1 = 1;
  int EmptyAxis2 = 1;
  int OffsetAxis1 = 0;
  int OffsetAxis2 = 0;
  int LogicalSum = 2;  // 0 or, 1 and, 2 equality
};
