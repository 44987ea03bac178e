#pragma once

#include "core/kpoint.h"

// A segment of two points, hit-tested in x/y (the screen plane of projected
// points) with the depth of the hit.
class KLine {
 public:
  KPoint P0;
  KPoint P1;

  KLine() = default;
  KLine(const KPoint& p0, const KPoint& p1) : P0(p0), P1(p1) {}

  // True when q lies within tol of the segment in x/y: its distance to the
  // infinite line is strictly below tol, and its foot lies between the ends
  // with an overhang of at most tol as a fraction of the segment's length
  // (-tol <= e <= 1 + tol, e being 0 at P0 and 1 at P1). z then receives the
  // segment's z at the foot; otherwise z is untouched. A segment whose ends
  // coincide in x/y is never hit.
  bool HitTest(const KPoint& q, float tol, float& z) const;
};
