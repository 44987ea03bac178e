/*
 * Grows a box by per-axis comparisons and derives size, centre and corners from Min and Max alone,
 * so those two points are its whole state.
 */
#include "core/kboundbox.h"

void KBoundBox::Set(const KPoint& p) {
  Min = p;
  Max = p;
}

// Both ends of each axis are tested without an else, and a NaN coordinate fails both tests, so it
// leaves that axis as it was.
void KBoundBox::Add(const KPoint& p) {
  if (p.x < Min.x) Min.x = p.x;
  if (p.y < Min.y) Min.y = p.y;
  if (p.z < Min.z) Min.z = p.z;
  if (p.x > Max.x) Max.x = p.x;
  if (p.y > Max.y) Max.y = p.y;
  if (p.z > Max.z) Max.z = p.z;
}

void KBoundBox::Add(const KBoundBox& box) {
  if (box.Min.x < Min.x) Min.x = box.Min.x;
  if (box.Min.y < Min.y) Min.y = box.Min.y;
  if (box.Min.z < Min.z) Min.z = box.Min.z;
  if (box.Max.x > Max.x) Max.x = box.Max.x;
  if (box.Max.y > Max.y) Max.y = box.Max.y;
  if (box.Max.z > Max.z) Max.z = box.Max.z;
}

KPoint KBoundBox::GetSize() const { return Max - Min; }

// The difference is taken in double because it can overflow a float: Min.x = -3e38 and Max.x =
// 3e38 still give 0.
KPoint KBoundBox::GetCenter() const {
  return KPoint(static_cast<float>(Min.x + (double(Max.x) - Min.x) * 0.5),
                static_cast<float>(Min.y + (double(Max.y) - Min.y) * 0.5),
                static_cast<float>(Min.z + (double(Max.z) - Min.z) * 0.5));
}

bool KBoundBox::ContainsXY(const KPoint& p) const {
  return Min.x <= p.x && p.x <= Max.x && Min.y <= p.y && p.y <= Max.y;
}

// Corner i + 4 lies straight above corner i.
void KBoundBox::GetCorners(KPoint corners[8]) const {
  corners[0] = KPoint(Min.x, Min.y, Min.z);
  corners[1] = KPoint(Max.x, Min.y, Min.z);
  corners[2] = KPoint(Max.x, Max.y, Min.z);
  corners[3] = KPoint(Min.x, Max.y, Min.z);
  corners[4] = KPoint(Min.x, Min.y, Max.z);
  corners[5] = KPoint(Max.x, Min.y, Max.z);
  corners[6] = KPoint(Max.x, Max.y, Max.z);
  corners[7] = KPoint(Min.x, Max.y, Max.z);
}
