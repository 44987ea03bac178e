#pragma once

// A colour: red, green, blue and alpha as floats, each meant to lie in 0..1.
class KColor {
 public:
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;

  KColor() = default;
  KColor(float r, float g, float b) : r(r), g(g), b(b), a(1.0f) {}
  // From 0xRRGGBB; the top byte is ignored and alpha is 1.
  explicit KColor(int rgb);

  // Packs to 0xRRGGBB, each channel trunc(c * 255) clamped to 0..255 (NaN
  // gives 0); alpha is dropped.
  int ToRGB() const;

  // Sets r, g, b to the next colour of the process-wide default cycle: red,
  // green, blue, yellow, cyan, magenta, then red again. Alpha is unchanged.
  void NextDefaultColor();
};
