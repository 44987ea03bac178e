#pragma once

#include <cstdint>

// The parameters of one letter of a 3D text; the text creator sets them
// before every build.
struct KGeometryResourceFontCreatorParameters {
  std::int32_t Segments = 10;  // layers of the side walls
  float Height = 0.4f;         // depth of a solid letter in scene units
  bool Extrude = true;         // solid letter (true) or flat face in z = 0
};
