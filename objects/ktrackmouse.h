#pragma once

#include "core/kmouseinfo.h"
#include "core/kprojectioninfo.h"
#include "objects/kbezierspline.h"

// The mouse on an object's motion path: key dragging is the track's own
// work (its MouseDown, MouseMove and MouseUp at the scene's frame). The
// manipulators hand a press that no handle took, and the drag that
// follows, to the object's position track through these; a missing track
// answers false.
inline bool TrackMouseDown(KBezierSpline* track, int frame, const KMouseInfo& mouse,
                           const KProjectionInfo& projection) {
  return track != nullptr && track->MouseDown(frame, mouse, projection);
}

inline bool TrackMouseMove(KBezierSpline* track, int frame, const KMouseInfo& mouse,
                           const KProjectionInfo& projection) {
  return track != nullptr && track->MouseMove(frame, mouse, projection);
}

inline bool TrackMouseUp(KBezierSpline* track, int frame, const KMouseInfo& mouse,
                         const KProjectionInfo& projection) {
  return track != nullptr && track->MouseUp(frame, mouse, projection);
}
