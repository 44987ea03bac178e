#pragma once

#include <string>
#include <vector>

#include "core/kmatrix.h"
#include "core/kpoint.h"

class KBezierControlPoint;
class KBezierSpline;
class KMouseInfo;
class KProjectionInfo;

// What the drawing of a motion path and the grabbing of its keys share (the
// KBezierSpline operations that use it are in ktrackdrawing.cpp).
class KTrackDrawing {
 public:
  // The handle codes of a grab.
  static constexpr int HandleValue = 0;
  static constexpr int HandleIn = 1;
  static constexpr int HandleOut = 2;
  // A key or handle nearer the mouse than this, in normalised view units,
  // is under it.
  static constexpr float HitDistance = 0.02f;

  // The frames shown around the current one: half the motion length (an
  // integer division) either side, both ends included.
  struct Window {
    int First;
    int Last;
    bool Contains(int frame) const { return frame >= First && frame <= Last; }
  };
  static Window FrameWindow(int currentFrame, int motionLength);

  // Handles are shown and grabbed only in the six axis-aligned views.
  static bool IsHandleView(int projectionKind);
  // The handles that shape a Bezier segment: the in-tangent of a key after
  // a key that is not linear, the out-tangent of a key that is not linear
  // and not the last.
  static bool ShowsInTangent(const std::vector<KBezierControlPoint>& keys, std::size_t index);
  static bool ShowsOutTangent(const std::vector<KBezierControlPoint>& keys, std::size_t index);

  // The first key in the window (not clamped) with a visible in-tangent
  // handle, out-tangent handle or value, tested in that order, that lies
  // under the mouse: its index and handle; false when there is none.
  static bool HitTest(const KBezierSpline& track, int currentFrame, const KMouseInfo& mouse,
                      const KProjectionInfo& projection, int& index, int& handle);

  // The owner's placement of the track's values at a frame; the identity
  // without an owner.
  static KMatrix OwnerMatrix(const KBezierSpline& track, int frame);

  // Text in the view's bitmap font (the display lists under the current
  // list base) at world point p: 0.04 eye units above it and centred
  // horizontally at 0.01 eye units a character.
  static void DrawLabel(const KPoint& p, const std::string& text);
};
