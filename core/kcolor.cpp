#include "core/kcolor.h"

#include <cmath>

namespace {

// The default colour cycle of new materials, shared by the whole run.
int g_defaultColorIndex = 0;

constexpr float DefaultColors[6][3] = {
    {1, 0, 0},  // red
    {0, 1, 0},  // green
    {0, 0, 1},  // blue
    {1, 1, 0},  // yellow
    {0, 1, 1},  // cyan
    {1, 0, 1},  // magenta
};

int PackChannel(float c) {
  const double v = std::trunc(double(c) * 255.0);
  if (!(v > 0.0)) return 0;  // also NaN
  if (v > 255.0) return 255;
  return static_cast<int>(v);
}

}  // namespace

KColor::KColor(int rgb)
    : r(static_cast<float>(((rgb >> 16) & 255) / 255.0)),
      g(static_cast<float>(((rgb >> 8) & 255) / 255.0)),
      b(static_cast<float>((rgb & 255) / 255.0)),
      a(1.0f) {}

int KColor::ToRGB() const {
  return (PackChannel(r) << 16) + (PackChannel(g) << 8) + PackChannel(b);
}

void KColor::NextDefaultColor() {
  const float* row = DefaultColors[g_defaultColorIndex];
  r = row[0];
  g = row[1];
  b = row[2];
  g_defaultColorIndex = g_defaultColorIndex >= 5 ? 0 : g_defaultColorIndex + 1;
}
