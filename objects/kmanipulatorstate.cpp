/*
 * Carries out the shared steps of picking and dragging a handle. A press or a hover puts the
 * picked code in ActiveAxes; a drag step then measures the mouse from LastMouse, adds the motion
 * to a remainder and returns its snapped part. FinishMotion has to follow the step, since it moves
 * LastMouse on.
 */
#include "objects/kmanipulatorstate.h"

#include "core/koptions.h"
#include "core/kprojectioninfo.h"
#include "core/kvector2.h"
#include "objects/kcursordevice.h"

int KManipulatorState::PickManipulator(const KManipulatorLayout& layout, const KMouseInfo& mouse,
                                       const KProjectionInfo& projection) {
  // Starting from the stored points keeps the previous ring when the pick takes none.
  KRingPoints ring{RingCenter, RingGrabPoint, RingAheadPoint};
  const int code = KManipulator::HitTest(layout, mouse, projection, ring);
  RingCenter = ring.Center;
  RingGrabPoint = ring.Grab;
  RingAheadPoint = ring.Ahead;
  return code;
}

void KManipulatorState::RecordPress(const KMouseInfo& mouse) {
  LastMouse = mouse;
  DownMouse = mouse;
  DownCursor = KCursorDevice::Position();
}

bool KManipulatorState::TakePressCode(int code, int mode) {
  if (code != ActiveAxes) {
    ActiveAxes = code;
    return true;
  }
  return mode == 4;
}

bool KManipulatorState::TakeHoverCode(int code) {
  if (code == ActiveAxes) return false;
  ActiveAxes = code;
  return true;
}

void KManipulatorState::FinishMotion(const KMouseInfo& mouse) {
  LastMouse = mouse;
  LimitCursorTravel();
}

void KManipulatorState::LimitCursorTravel() {
  const KPoint2 p = KCursorDevice::Position();
  KVector2 travel;
  travel.Set(DownCursor, p);
  if (travel.Length() > KManipulator::CursorTravel) {
    // The warp throws the cursor back by more than 200 pixels; measuring from the press keeps that
    // jump out of the next step.
    LastMouse = DownMouse;
    KCursorDevice::Warp(DownCursor);
  }
}

KPoint KManipulatorState::MoveStep(const KMatrix& m, const KPoint& reference,
                                   const KMouseInfo& mouse, int shift, KPoint& remainder) const {
  KPoint a;
  KPoint b;
  KManipulator::Unproject(m, reference, LastMouse, mouse, a, b);
  // a - b is the motion reversed, so taking it off adds the motion: a move of +2 along a dragged X
  // leaves the remainder 2 larger.
  KManipulator::TakeAxes(ActiveAxes, shift, a - b, remainder);
  return GetOptions().SnapMove(remainder);
}

KPoint KManipulatorState::ScaleStep(const KMatrix& m, const KMouseInfo& mouse) {
  KPoint a;
  KPoint b;
  KManipulator::Unproject(m, KPoint(), LastMouse, mouse, a, b);
  KManipulator::TakeScale(ActiveAxes, a - b, ScaleRemainder);
  // ScaleRemainder still contains the returned part at this point.
  return GetOptions().SnapScale(ScaleRemainder);
}

KRotate KManipulatorState::RotateStep(const KProjectionInfo& projection, const KMouseInfo& mouse) {
  KPoint a;
  KPoint b;
  KManipulator::Unproject(projection.ProjectedViewMatrix, RingGrabPoint, LastMouse, mouse, a, b);
  const KRingPoints ring{RingCenter, RingGrabPoint, RingAheadPoint};
  RotateRemainder.Rotate(KManipulator::RingIncrement(ActiveAxes, ring, a, b, projection.Scale));
  return KRotate(GetOptions().SnapRotate(RotateRemainder));
}

void KManipulatorState::TakeRotation(const KRotate& step) {
  RotateRemainder.Rotate(KPoint(-step.x, -step.y, -step.z));
}
