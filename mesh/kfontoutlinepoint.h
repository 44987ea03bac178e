#pragma once

#include <cstdint>
#include <list>

#include "core/kpoint.h"

// A point of a glyph contour in outline units (tenths of the font's device
// pixels, y upward, z = 0).
class KFontOutlinePoint {
 public:
  KPoint point;
  // 1 when the segment that leaves this point belongs to a flattened curve,
  // 0 for a straight line of the outline.
  std::uint8_t curve = 0;

  KFontOutlinePoint() = default;
  KFontOutlinePoint(const KPoint& point, std::uint8_t curve) : point(point), curve(curve) {}
};

// A closed contour and the contours of one glyph.
using KFontOutlineContour = std::list<KFontOutlinePoint>;
using KFontOutlineContours = std::list<KFontOutlineContour>;
