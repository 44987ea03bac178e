#pragma once

#include "core/kmatrix.h"
#include "core/kmouseinfo.h"
#include "core/kpoint.h"
#include "core/kpoint2.h"
#include "core/krotate.h"
#include "objects/kmanipulable.h"
#include "objects/kmanipulator.h"

class KProjectionInfo;

// The drag state that every manipulable object keeps (instances, groups,
// cameras and lights), and the steps of a drag that they share. The
// objects' MouseDown, MouseMove and MouseUp are built from these steps.
class KManipulatorState : public KManipulable {
 public:
  // The code of the handle under the mouse or being dragged, 0 for none.
  int ActiveAxes = 0;
  // The last press was taken, by a handle or by a key of the motion path.
  bool Dragging = false;
  // Where the next motion is measured from, the press, and the screen
  // cursor at the press.
  KMouseInfo LastMouse;
  KMouseInfo DownMouse;
  KPoint2 DownCursor;
  // The ring taken by the last rotate-mode pick, in scene coordinates.
  KPoint RingCenter;
  KPoint RingGrabPoint;
  KPoint RingAheadPoint;
  // Dragged change not applied yet (snapping applies whole steps only).
  KPoint MoveRemainder;
  KPoint ScaleRemainder;
  KRotate RotateRemainder;
  KPoint TargetRemainder;

 protected:
  KManipulatorState() = default;
  ~KManipulatorState() = default;

  // The pick over a layout; a ring taken goes to the ring points.
  int PickManipulator(const KManipulatorLayout& layout, const KMouseInfo& mouse,
                      const KProjectionInfo& projection);
  // The start of every press: the mouse and the cursor are recorded.
  void RecordPress(const KMouseInfo& mouse);
  // The press's code becomes ActiveAxes; true when a redraw is due (a new
  // code, or any code in rotate mode, whose ring points were refreshed).
  bool TakePressCode(int code, int mode);
  // The hover's code becomes ActiveAxes; true when it changed.
  bool TakeHoverCode(int code);
  // The end of a drag motion: the next one is measured from here, and the
  // cursor is kept near the press.
  void FinishMotion(const KMouseInfo& mouse);
  // Puts the cursor back to the press once it is more than CursorTravel
  // pixels away; the next motion is then measured from the press.
  void LimitCursorTravel();

  // A move motion: the displacement at the reference's depth is taken off
  // remainder on the axes of ActiveAxes >> shift; the snapped part comes
  // back (the caller applies it and takes it off remainder).
  KPoint MoveStep(const KMatrix& m, const KPoint& reference, const KMouseInfo& mouse, int shift,
                  KPoint& remainder) const;
  // A scale motion measured along the frame's axes (m maps the frame, whose
  // origin is the reference); the snapped part of ScaleRemainder comes back.
  KPoint ScaleStep(const KMatrix& m, const KMouseInfo& mouse);
  // A ring motion: the turn to apply now; RotateRemainder keeps the rest.
  KRotate RotateStep(const KProjectionInfo& projection, const KMouseInfo& mouse);
  // Takes an applied turn off RotateRemainder.
  void TakeRotation(const KRotate& step);

  // The position drag of a camera or a light: the snapped step goes to its
  // SetPosition.
  template <class T>
  void DragPosition(T& object, const KMatrix& view, const KMouseInfo& mouse) {
    const KPoint step = MoveStep(view, object.Parameters.Position, mouse, 0, MoveRemainder);
    object.SetPosition(object.Parameters.Position + step, false);
    MoveRemainder -= step;
  }
  // The ring drag of any manipulable object: the snapped turn goes to its
  // RotateBy.
  template <class T>
  void DragRing(T& object, const KProjectionInfo& projection, const KMouseInfo& mouse) {
    const KRotate step = RotateStep(projection, mouse);
    object.RotateBy(step, false);
    TakeRotation(step);
  }
};
