#pragma once

#include <string>

#include "objects/kmanipulator.h"

class KMouseInfo;
class KProjectionInfo;

// What the scene asks of the object whose manipulator a view shows: an
// instance, a group, a camera or a light. Edit modes: 2 move, 3 scale,
// 4 rotate, 5 move pivot; each kind serves the modes it has handles for.
class KManipulable {
 public:
  // Where the handles sit for the mode, in scene coordinates.
  virtual KManipulatorLayout GetManipulatorLayout(int mode,
                                                  const KProjectionInfo& projection) const = 0;
  virtual void DrawManipulator(const KProjectionInfo& projection, int mode) = 0;
  // The handle code under the mouse, 0 for none.
  virtual int HitTestManipulator(int mode, const KMouseInfo& mouse,
                                 const KProjectionInfo& projection) = 0;
  // True when a handle (or a key of a motion path) took the press.
  virtual bool MouseDown(int mode, const KMouseInfo& mouse, const KProjectionInfo& projection) = 0;
  // Hover and drag; what each answers is the kind's to tell.
  virtual bool MouseMove(int mode, const KMouseInfo& mouse, const KProjectionInfo& projection) = 0;
  // Ends a drag with keys (autoKey) or one committing step.
  virtual bool MouseUp(int mode, const KMouseInfo& mouse, const KProjectionInfo& projection,
                       bool autoKey) = 0;
  // The status text of the drag under way, empty when none.
  virtual std::string GetManipulationText(int mode) const = 0;

 protected:
  KManipulable() = default;
  ~KManipulable() = default;
};
