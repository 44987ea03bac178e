#pragma once

#include <cstdint>
#include <string>

// The parameters of a 3D text (chunk 0x6800).
struct KGeometryResourceTextCreatorParameters {
  bool Extrude = true;             // solid letters instead of flat faces in z = 0
  float Size = 10.0f;              // the font is selected at trunc(size * 10) points
  float SplitSize = 1.0f;          // curve step; the outline reader gets split size * 10
  float Height = 0.2f;             // depth of a solid letter
  std::int32_t Segments = 1;       // layers across the depth of a solid letter
  std::string Text = "Text";       // UTF-8; its characters go to the font as code points
  std::string FontName = "Arial";  // family of the installed font
};
