// The manipulator of a light: its position in move mode, and the direction
// of a directional light in rotate mode.

#include <string>

#include "core/kmouseinfo.h"
#include "core/kobject.h"
#include "core/kprojectioninfo.h"
#include "objects/klight.h"
#include "objects/kmanipulatordrawing.h"
#include "objects/ktrackmouse.h"

// For a mode without handles the layout is returned before Valid is set, and picking answers 0 for
// a layout that is not valid.
KManipulatorLayout KLight::GetManipulatorLayout(int mode, const KProjectionInfo& projection) const {
  KManipulatorLayout layout;
  const KPoint& position = Parameters.Position;
  if (mode == 2) {
    layout.Move = true;
    // Translation only, so the arrows stay parallel to the scene's axes, whereas the rings below
    // turn with the light.
    layout.MoveFrame = KManipulator::Frame(position);
  } else if (mode == 4 && IsDirectional()) {
    layout.Rings = KManipulator::OwnAxes;
    MultLocalMatrix(layout.RingFrame);
  } else {
    return layout;
  }
  // Fails when no usable size exists, for example in a perspective view whose eye is exactly at
  // the light.
  layout.Valid = KManipulator::GetScale(projection, position, layout.Scale);
  return layout;
}

void KLight::DrawManipulator(const KProjectionInfo& projection, int mode) {
  KManipulatorDrawing::Draw(GetManipulatorLayout(mode, projection), ActiveAxes, Dragging,
                            KRingPoints{RingCenter, RingGrabPoint, RingAheadPoint});
}

int KLight::HitTestManipulator(int mode, const KMouseInfo& mouse,
                               const KProjectionInfo& projection) {
  return PickManipulator(GetManipulatorLayout(mode, projection), mouse, projection);
}

namespace {

// Move serves both kinds of light; rotate only the directional one, as turning a point light has
// no effect.
bool Served(const KLight& light, int mode) {
  return mode == 2 || (mode == 4 && light.IsDirectional());
}

}  // namespace

bool KLight::MouseDown(int mode, const KMouseInfo& mouse, const KProjectionInfo& projection) {
  RecordPress(mouse);
  bool taken = false;
  if (Served(*this, mode)) {
    // What an earlier drag left over must not leak into this one.
    RotateRemainder = KRotate();
    MoveRemainder = KPoint();
    if (mode == 4) RotationAccumulator = KRotate();
    if (TakePressCode(HitTestManipulator(mode, mouse, projection), mode))
      Notify(this, NotifyRedraw);
    // A handle wins over the motion path, which is tried only in move mode. Dragging covers both
    // cases; ActiveAxes tells them apart later, being 0 when a key of the path was taken.
    if (ActiveAxes != 0)
      taken = true;
    else if (mode == 2 && Scene != nullptr)
      taken = TrackMouseDown(PositionSpline.get(), Scene->GetCurrentFrame(), mouse, projection);
  }
  Dragging = taken;
  return taken;
}

bool KLight::MouseMove(int mode, const KMouseInfo& mouse, const KProjectionInfo& projection) {
  if (!Served(*this, mode)) return false;
  auto track = [&] {
    return Scene != nullptr &&
           TrackMouseMove(PositionSpline.get(), Scene->GetCurrentFrame(), mouse, projection);
  };
  // While hovering, the answer is whether a handle or, in move mode, the path is under the mouse.
  // A handle drag answers false after asking for the redraw itself.
  if (!Dragging) {
    if (TakeHoverCode(HitTestManipulator(mode, mouse, projection))) Notify(this, NotifyRedraw);
    if (ActiveAxes != 0) return true;
    return mode == 2 && track();
  }
  if (ActiveAxes == 0) return track();
  if (mode == 2) {
    DragPosition(*this, projection.ProjectedViewMatrix, mouse);
  } else {
    DragRing(*this, projection, mouse);
  }
  FinishMotion(mouse);
  Notify(this, NotifyRedraw);
  return false;
}

bool KLight::MouseUp(int mode, const KMouseInfo& mouse, const KProjectionInfo& projection,
                     bool autoKey) {
  bool redraw = false;
  if (Dragging && Served(*this, mode)) {
    if (ActiveAxes != 0) {
      // CreateKeys takes the edit mode as its operation, 2 or 4. Without auto key, the same
      // position or a zero turn is set again merely to commit what the drag already did.
      if (autoKey)
        CreateKeys(mode, false);
      else if (mode == 2)
        SetPosition(Parameters.Position, true);
      else
        RotateBy(KRotate(), true);
      ActiveAxes = 0;
      redraw = true;
    } else if (mode == 2 && Scene != nullptr) {
      TrackMouseUp(PositionSpline.get(), Scene->GetCurrentFrame(), mouse, projection);
    }
  }
  // Cleared before the notification, so that a redraw it causes no longer shows the handle as
  // held.
  Dragging = false;
  if (redraw) Notify(this, NotifyRedraw);
  return true;
}

std::string KLight::GetManipulationText(int mode) const {
  if (!Dragging || ActiveAxes == 0) return std::string();
  // Rotation shows the turn added up since the press; a move shows the distance from the track's
  // position. From (1, 0, 0) to (1.5, 0, 0) reads "Move: 0.500, 0.000, 0.000".
  if (mode == 4) return KManipulator::Triple("Rotate: ", RotationAccumulator, 2);
  if (mode == 2) return KManipulator::Triple("Move: ", Parameters.Position - FramePosition, 3);
  return std::string();
}
