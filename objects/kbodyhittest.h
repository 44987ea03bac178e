#pragma once

#include "core/kmatrix.h"
#include "core/kpoint.h"

class KMouseInfo;

// The click test of the camera and light symbols: the screen rectangle that
// bounds a box's eight corners carried by matrix (the view's projection and
// the object's placement).
class KBodyHitTest {
 public:
  // True when the mouse lies in the rectangle, bounds included; depth then
  // becomes the smallest projected depth of the corners and is left alone
  // otherwise.
  static bool Test(const KMatrix& matrix, const KPoint (&corners)[8], const KMouseInfo& mouse,
                   float& depth);
  // The corners of the box from lo to hi in the order of KBoundBox.
  static void Corners(const KPoint& lo, const KPoint& hi, KPoint (&corners)[8]);
};
