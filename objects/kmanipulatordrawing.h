#pragma once

#include "objects/kmanipulator.h"

// Draws the handles of a manipulator layout into the current OpenGL context
// under the caller's model-view matrix (scene coordinates), highlighting
// the handles of activeAxes, with the guide line of a ring drag. The matrix
// stack is pushed once on entry and popped once on exit; lighting and the
// depth test are left on, the shading smooth and the line width 1.
class KManipulatorDrawing {
 public:
  static void Draw(const KManipulatorLayout& layout, int activeAxes, bool dragging,
                   const KRingPoints& ring);
};
