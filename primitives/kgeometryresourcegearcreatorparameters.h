#pragma once

#include <cstdint>

// The parameters of the gear wheel (chunk 0x6900, 36 bytes).
struct KGeometryResourceGearCreatorParameters {
  std::int32_t Teeth = 10;
  float TeethHeight = 0.25f;    // radial height of a tooth above the external radius
  float InternalRadius = 0.5f;  // radius of the bore
  float ExternalRadius = 1.0f;  // radius of the tooth roots
  float Base = 0.5f;            // each flank of a tooth spans base / 2 of the tooth pitch
  std::int32_t Twist = 0;       // turn of the top against the bottom, degrees
  float Taper = 0.0f;           // the top's outer profile is (1 + taper) times the bottom's
  float Height = 0.25f;         // extent along z
  std::int32_t Segments = 1;    // layers along z
};
