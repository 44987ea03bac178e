// The manipulator of a camera: its position and, for a camera with a
// target, the target in move mode; its rotation in rotate mode (the roll
// alone for a camera with a target).

#include <string>

#include "core/kmouseinfo.h"
#include "core/kobject.h"
#include "core/kprojectioninfo.h"
#include "objects/kcamera.h"
#include "objects/kmanipulatordrawing.h"
#include "objects/ktrackmouse.h"

namespace {

// Of the KEditMode numbers only Move (2) and Rotate (4) have a camera manipulator; the other modes
// fall through the mouse methods without picking anything.
bool Served(int mode) { return mode == 2 || mode == 4; }

}  // namespace

// Drawing, hover and press all build their layout here, so the handles that are hit are the ones
// that are drawn.
KManipulatorLayout KCamera::GetManipulatorLayout(int mode,
                                                 const KProjectionInfo& projection) const {
  KManipulatorLayout layout;
  if (!Served(mode)) return layout;
  const KCameraParameters& p = Parameters;
  if (mode == 2) {
    layout.Move = true;
    layout.MoveFrame = KManipulator::Frame(p.Position);
    layout.Target = IsTargeted();
    layout.TargetFrame = KManipulator::Frame(p.Target);
  } else {
    // A targeted camera gets its aim from the target and uses only z of its rotation, as the roll,
    // so it offers the z ring alone.
    layout.Rings = IsTargeted() ? KManipulator::AxisZ : KManipulator::OwnAxes;
    layout.RingFrame = GetModelMatrix();
  }
  // The scale is measured at the camera's position in both modes, and the layout holds this one
  // scale for the target's handles too.
  layout.Valid = KManipulator::GetScale(projection, p.Position, layout.Scale);
  return layout;
}

void KCamera::DrawManipulator(const KProjectionInfo& projection, int mode) {
  KManipulatorDrawing::Draw(GetManipulatorLayout(mode, projection), ActiveAxes, Dragging,
                            KRingPoints{RingCenter, RingGrabPoint, RingAheadPoint});
}

int KCamera::HitTestManipulator(int mode, const KMouseInfo& mouse,
                                const KProjectionInfo& projection) {
  return PickManipulator(GetManipulatorLayout(mode, projection), mouse, projection);
}

bool KCamera::MouseDown(int mode, const KMouseInfo& mouse, const KProjectionInfo& projection) {
  RecordPress(mouse);
  bool taken = false;
  if (Served(mode)) {
    // What an earlier drag left unapplied must not leak into this one. The accumulator is cleared
    // as well because GetManipulationText shows it as the angle turned since the press.
    RotateRemainder = KRotate();
    MoveRemainder = KPoint();
    TargetRemainder = KPoint();
    if (mode == 4) RotationAccumulator = KRotate();
    if (TakePressCode(HitTestManipulator(mode, mouse, projection), mode))
      Notify(this, NotifyRedraw);
    if (ActiveAxes != 0) {
      taken = true;
    } else if (mode == 2 && Scene != nullptr) {
      const int frame = Scene->GetCurrentFrame();
      // Both calls run before their results are joined, so the target's track sees the press even
      // when the position's track has taken it.
      const bool position = TrackMouseDown(PositionSpline.get(), frame, mouse, projection);
      const bool target = TrackMouseDown(GetTargetSpline(), frame, mouse, projection);
      taken = position || target;
    }
  }
  // Dragging with ActiveAxes at 0 means that a track, not a handle, took the press; MouseMove and
  // MouseUp rely on that difference.
  Dragging = taken;
  return taken;
}

bool KCamera::MouseMove(int mode, const KMouseInfo& mouse, const KProjectionInfo& projection) {
  if (!Served(mode)) return false;
  // Here the target's track is asked only when the position's track reports false.
  auto tracks = [&] {
    if (Scene == nullptr) return false;
    const int frame = Scene->GetCurrentFrame();
    return TrackMouseMove(PositionSpline.get(), frame, mouse, projection) ||
           TrackMouseMove(GetTargetSpline(), frame, mouse, projection);
  };
  // Without a drag the move only updates the highlighted handle, and a handle under the mouse
  // keeps the tracks from being asked.
  if (!Dragging) {
    if (TakeHoverCode(HitTestManipulator(mode, mouse, projection))) Notify(this, NotifyRedraw);
    if (ActiveAxes != 0) return true;
    return mode == 2 && tracks();
  }
  if (ActiveAxes == 0) return tracks();
  const KMatrix& view = projection.ProjectedViewMatrix;
  if (mode == 2) {
    if ((ActiveAxes & KManipulator::OwnAxes) != 0) {
      DragPosition(*this, view, mouse);
    } else if ((ActiveAxes & KManipulator::TargetAxes) != 0) {
      const KPoint step =
          MoveStep(view, Parameters.Target, mouse, KManipulator::TargetShift, TargetRemainder);
      // The step is set uncommitted, so a drag does not record every mouse move; MouseUp commits
      // the final value. The applied step then comes off the remainder, and what was not applied
      // waits for the next move.
      SetTarget(Parameters.Target + step, false);
      TargetRemainder -= step;
    }
  } else {
    DragRing(*this, projection, mouse);
  }
  FinishMotion(mouse);
  Notify(this, NotifyRedraw);
  return false;
}

bool KCamera::MouseUp(int mode, const KMouseInfo& mouse, const KProjectionInfo& projection,
                      bool autoKey) {
  bool redraw = false;
  if (Dragging && Served(mode)) {
    if (ActiveAxes != 0) {
      // The drag has already put its result in Parameters. Without autoKey the release sets the
      // same value again, or adds a zero rotation, only to commit it.
      if (autoKey)
        CreateKeys(mode, false);
      else if (mode == 4)
        RotateBy(KRotate(), true);
      else if ((ActiveAxes & KManipulator::OwnAxes) != 0)
        SetPosition(Parameters.Position, true);
      else
        SetTarget(Parameters.Target, true);
      ActiveAxes = 0;
      redraw = true;
    } else if (mode == 2 && Scene != nullptr) {
      const int frame = Scene->GetCurrentFrame();
      TrackMouseUp(PositionSpline.get(), frame, mouse, projection);
      TrackMouseUp(GetTargetSpline(), frame, mouse, projection);
    }
  }
  // This stands outside the mode test so that a drag ends even if the mode has changed since the
  // press. It also comes before the notification, so a redraw sees the drag as over.
  Dragging = false;
  if (redraw) Notify(this, NotifyRedraw);
  return true;
}

std::string KCamera::GetManipulationText(int mode) const {
  if (!Dragging || ActiveAxes == 0) return std::string();
  if (mode == 4) return KManipulator::Triple("Rotate: ", RotationAccumulator, 2);
  if (mode != 2) return std::string();
  std::string text;
  // Each part shows the distance from the pose kept in FramePosition or FrameTarget, and is left
  // out when nothing moved. A position going from x = 2 to x = 5 shows 3 for x.
  if (Parameters.Position != FramePosition)
    text += KManipulator::Triple("Move: ", Parameters.Position - FramePosition, 3);
  if (Parameters.Target != FrameTarget)
    text += KManipulator::Triple("Target move: ", Parameters.Target - FrameTarget, 3);
  return text;
}
