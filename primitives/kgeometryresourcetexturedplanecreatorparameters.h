#pragma once

#include <cstdint>

// The parameters of the textured plane (chunk 0x6C00, 24 bytes).
struct KGeometryResourceTexturedPlaneCreatorParameters {
  float Width = 2.0f;               // extent along x
  float Height = 1.0f;              // extent along y
  std::int32_t WidthSegments = 3;   // cells along x
  std::int32_t HeightSegments = 2;  // cells along y
  std::int32_t LinesMode = 0;       // 0 outline lines, any other value grid lines
  std::int32_t TextureId = 0;       // a scene texture kept with the parameters
};
