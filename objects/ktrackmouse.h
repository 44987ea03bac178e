#pragma once

#include "core/kmouseinfo.h"
#include "core/kprojectioninfo.h"

// The mouse on an object's motion path: key dragging is the track's own
// work (its MouseDown, MouseMove and MouseUp at the scene's frame). The
// manipulators hand a press that no handle took, and the drag that
// follows, to the object's position track through these; a missing track,
// or a track type without mouse handling, answers false.
template <class Track>
bool TrackMouseDown(Track* track, int frame, const KMouseInfo& mouse,
                    const KProjectionInfo& projection) {
  if constexpr (requires { track->MouseDown(frame, mouse, projection); })
    return track != nullptr && track->MouseDown(frame, mouse, projection);
  else
    return false;
}

template <class Track>
bool TrackMouseMove(Track* track, int frame, const KMouseInfo& mouse,
                    const KProjectionInfo& projection) {
  if constexpr (requires { track->MouseMove(frame, mouse, projection); })
    return track != nullptr && track->MouseMove(frame, mouse, projection);
  else
    return false;
}

template <class Track>
bool TrackMouseUp(Track* track, int frame, const KMouseInfo& mouse,
                  const KProjectionInfo& projection) {
  if constexpr (requires { track->MouseUp(frame, mouse, projection); })
    return track != nullptr && track->MouseUp(frame, mouse, projection);
  else
    return false;
}
