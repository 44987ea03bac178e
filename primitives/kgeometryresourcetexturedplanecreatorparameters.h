#pragma once

// The parameters of the textured plane (chunk 0x6C00, 24 bytes).
struct KGeometryResourceTexturedPlaneCreatorParameters {
  float Width = 2.0f;      // extent along x
  float Height = 1.0f;     // extent along y
  int WidthSegments = 3;   // cells along x
  int HeightSegments = 2;  // cells along y
  int LinesMode = 0;       // 0 outline lines, any other value grid lines
  int TextureId = 0;       // a scene texture kept with the parameters
};
