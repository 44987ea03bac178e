#pragma once

#include "core/kpoint.h"

// An axis-aligned box. There is no empty state: put the first point in with
// Set, then grow the box with Add.
class KBoundBox {
 public:
  KPoint Min;
  KPoint Max;

  KBoundBox() = default;

  // Min = Max = p.
  void Set(const KPoint& p);
  // Grows the box per component to take in p.
  void Add(const KPoint& p);
  // Grows the box per component to take in another box.
  void Add(const KBoundBox& box);
  // Max - Min.
  KPoint GetSize() const;
  // Min + (Max - Min) * 0.5.
  KPoint GetCenter() const;
  // Min.x <= p.x <= Max.x and Min.y <= p.y <= Max.y; z is not tested.
  bool ContainsXY(const KPoint& p) const;
  // The eight corners: the bottom face (z = Min.z) counter-clockwise from
  // Min (Min, +x, +x+y, +y), then the same four at z = Max.z.
  void GetCorners(KPoint corners[8]) const;
};
