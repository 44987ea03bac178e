#pragma once

#include "core/kpoint.h"

// The user's application options. There is one object for the run, reached
// through GetOptions; the settings file fills it at start (attribute names
// in the comments) and the Options dialog edits it.
class KOptions {
 public:
  bool showFrameDots = true;             // ShowFrameDots
  bool showKeyFrameLabels = true;        // ShowKeyFrameLabels
  int motionLength = 100;                // MotionLength, 1 to 999999
  float rotateSnap = 5.0f;               // RotateSnap, degrees
  float moveSnap = 0.1f;                 // MoveSnap, scene units
  float scaleSnap = 0.1f;                // ScaleSnap, scale factor
  bool snap = false;                     // not stored: the "Snap" action of the run
  bool showRenderingRegion = true;       // ShowRenderingRegion
  bool useBackgroundSceneColor = false;  // UseBackgroundSceneColor
  bool exportHiddenObjects = false;      // ExportHiddenObjects
  int createObjectOptions =
      0;  // CreateObjectOptions: 0 no key, 1 active operation key, 2 group of keys
  int defaultSceneBackgroundColor = 0;  // DefaultSceneBackgroundColor, 0xRRGGBB

  // The triple snapped toward zero to a whole number of steps, in
  // thousandths: each component c becomes trunc(trunc(c*1000) / trunc(s*1000))
  // times s. With snap off the triple comes back unchanged.
  //
  // A step whose thousandths truncate to 0 (below 0.001, or not a number)
  // means no snapping for that kind: the triple comes back unchanged. A
  // component beyond the int range of thousandths counts as the nearest end
  // of that range, and one that is not a number counts as 0.
  KPoint SnapMove(const KPoint& p) const;
  KPoint SnapScale(const KPoint& p) const;
  KPoint SnapRotate(const KPoint& angles) const;
};

// The one options object; the first call creates it with the defaults.
KOptions& GetOptions();
