#pragma once

// A pair of texture coordinates.
class KUVCoordinates {
 public:
  float u = 0.0f;
  float v = 0.0f;

  KUVCoordinates() = default;
  KUVCoordinates(float u, float v) : u(u), v(v) {}
};
