#pragma once

// The parameters of the sphere (chunk 0x6600, 40 bytes).
struct KGeometryResourceSphereCreatorParameters {
  float Radius = 1.0f;
  int Sides = 30;               // segments around the z axis; (sides + 1) div 2 latitude bands
  bool HorizontalLines = true;  // the latitude circles are drawn
  bool VerticalLines = true;    // the meridians are drawn
  bool EmptyPole = false;       // the meridians stop at the first and last circle
  bool Tiling = false;          // build only the cells of the tile pattern
  int FilledAxis1 = 1;
  int FilledAxis2 = 1;
  int EmptyAxis1 = 1;
  int EmptyAxis2 = 1;
  int OffsetAxis1 = 0;
  int OffsetAxis2 = 0;
  int LogicalSum = 2;  // 0 or, 1 and, 2 equality
};
