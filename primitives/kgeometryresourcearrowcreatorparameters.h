#pragma once

#include <cstdint>

// The parameters of the arrow (chunk 0x6A00, 28 bytes).
struct KGeometryResourceArrowCreatorParameters {
  std::int32_t Alfa = 0;       // total bend of the shaft in degrees; 0 is a straight shaft
  std::int32_t Segments = 10;  // pieces of the shaft along its length
  float Length = 4.0f;         // length of the shaft along its centre line
  float Width = 0.2f;          // width of the shaft (across y)
  float Height = 0.2f;         // thickness of the whole arrow (along z)
  float HeadWidth = 0.8f;      // width of the head at its base
  float HeadLength = 0.6f;     // distance from the head's base to its tip
};
