#pragma once

#include <cstdint>

// The parameters of the cylinder (chunk 0x6400, 18 bytes).
struct KGeometryResourceCylinderCreatorParameters {
  float Radius = 1.0f;
  float Height = 2.0f;        // the cylinder spans z = -height/2 .. height/2
  std::int32_t Sides = 20;    // segments around the axis (of the arc, when slicing)
  bool VerticalLines = true;  // the side edges parallel to the axis are drawn
  bool Slicing = false;       // build only the slice from angle 0 to Angle
  float Angle = 180.0f;       // degrees, used only when slicing
};
