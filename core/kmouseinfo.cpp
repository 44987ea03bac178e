/*
 * Turns a pixel position into the two normalised view positions: in an 800 x 400 view, pixel (600,
 * 100) gives Position (0.5, 0.5) and AspectPosition (1, 0.5).
 */
#include "core/kmouseinfo.h"

void KMouseInfo::SetPixel(int px, int py, int width, int height) {
  x = px;
  y = py;
  const int halfWidth = width / 2;
  const int halfHeight = height / 2;
  const float nx = halfWidth == 0 ? 0.0f : static_cast<float>(double(px - halfWidth) / halfWidth);
  const float ny =
      halfHeight == 0 ? 0.0f : static_cast<float>(double(py - halfHeight) / -halfHeight);
  const float aspect = height == 0 ? 1.0f : static_cast<float>(double(width) / height);
  Position = KPoint(nx, ny, 0.0f);
  AspectPosition = KPoint(static_cast<float>(double(nx) * aspect), ny, 0.0f);
}
