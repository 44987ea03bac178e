#pragma once

// The parameters of the torus (chunk 0x6300, 47 bytes).
struct KGeometryResourceTorusCreatorParameters {
  float Radius1 = 1.0f;      // distance of the tube's centre line from the z axis
  float Radius2 = 0.3f;      // radius of the tube
  int Sides1 = 30;           // segments around the z axis
  int Sides2 = 15;           // segments around the tube
  bool Radius1Lines = true;  // the edges running around the z axis are drawn
  bool Radius2Lines = true;  // the edges running around the tube are drawn
  bool Tiling = false;       // build only the cells of the tile pattern
  int FilledAxis1 = 1;
  int FilledAxis2 = 1;
  int EmptyAxis1 = 1;
  int EmptyAxis2 = 1;
  int OffsetAxis1 = 0;
  int OffsetAxis2 = 0;
  int LogicalSum = 2;  // 0 or, 1 and, 2 equality
};
