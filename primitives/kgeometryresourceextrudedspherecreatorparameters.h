#pragma once

#include <cstdint>

// The parameters of the extruded sphere (chunk 0x6B00, 28 bytes).
struct KGeometryResourceExtrudedSphereCreatorParameters {
  float Radius = 0.5f;        // radius of the sphere
  std::int32_t Sides = 9;     // longitude sectors; also fixes the number of latitude bands
  bool InsideSphere = false;  // also build the sphere itself
  bool BaseFaces = true;      // close the base of every box and of both caps
  bool BottomAndTop = true;   // build the two polar caps
  bool AllLines = true;       // draw every outline edge, or only the tops' outlines
  float BaseSize = 50.0f;     // width of a box's base, percent of its cell
  float TopSize = 60.0f;      // width of a box's top, percent of its cell
  float NearDistance = 0.1f;  // gap between the sphere and the boxes' bases
  float FarDistance = 0.5f;   // height of the boxes, from base to top
};
