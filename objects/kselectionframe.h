#pragma once

#include <vector>

#include "core/kboundbox.h"
#include "core/kpoint.h"

// The frame drawn around a selected instance or group: of each of the box's
// twelve edges the quarter at either end, three pieces meeting at every
// corner.
class KSelectionFrame {
 public:
  static constexpr int SegmentCount = 24;

  // The 48 end points, two a segment: the edges along X at (min y, min z),
  // Y at (min x, min z), Z at (min x, min y), Y at (max x, min z), Z at
  // (max x, min y), X at (max y, min z), Z at (min x, max y), X at (min y,
  // max z), Y at (min x, max z), Z at (max x, max y), Y at (max x, max z),
  // X at (max y, max z); the piece at an edge's minimum end first, each
  // piece from the corner inward.
  static std::vector<KPoint> Segments(const KBoundBox& box);
  // Lighting off, the selection colour, line width 1, one GL_LINES batch of
  // the segments, line width 1; lighting stays off.
  static void Draw(const KBoundBox& box);
  // The colour of an object's lines in the views: the selection colour
  // (1, 0.89, 0, 1) when selected, else white.
  static void SetLineColor(bool selected);
};
