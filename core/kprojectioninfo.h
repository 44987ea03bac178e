#pragma once

#include "core/kmatrix.h"
#include "core/kpoint.h"
#include "core/kvector.h"

// One viewport's projection state, filled by the view for a draw pass or a
// mouse event and read by picking, manipulation and publishing.
class KProjectionInfo {
 public:
  // ProjectionKind values by view mode.
  static constexpr int KindPerspective = 0;
  static constexpr int KindCamera = 1;
  static constexpr int KindUser = 2;
  static constexpr int KindLeft = 3;
  static constexpr int KindRight = 4;
  static constexpr int KindTop = 5;
  static constexpr int KindBottom = 6;
  static constexpr int KindFront = 7;
  static constexpr int KindBack = 8;

  // Model-view including the zoom scale, and without it.
  KMatrix ViewMatrix;
  KMatrix ViewMatrixUnscaled;
  // Projection x model-view, with and without the zoom.
  KMatrix ProjectedViewMatrix;
  KMatrix ProjectedViewMatrixUnscaled;
  // The eye position in scene coordinates.
  KPoint Eye;
  // The same for the alternate view (the second camera matrix in the camera
  // view; copies of the above in every other view).
  KMatrix AltViewMatrix;
  KMatrix AltViewMatrixUnscaled;
  KMatrix AltProjectedViewMatrix;
  KMatrix AltProjectedViewMatrixUnscaled;
  KPoint AltEye;
  // Euler angles of the view's rotation; zero in the camera view.
  KPoint ViewAngles;
  // Pan offset; zero in the camera view.
  KVector Pan;
  // The view's zoom (1 in the camera view); 1 until the record is filled.
  float Zoom = 1.0f;
  int ProjectionKind = KindPerspective;
  // zoom / (FOV / 11) in the perspective and camera views, the zoom in the
  // orthographic views.
  float Scale = 1.0f;
  // tan(FOV / 2) in the perspective and camera views, 0 otherwise.
  float HalfFovTangent = 0.0f;
  // Client size in pixels.
  int Width = 0;
  int Height = 0;

  KProjectionInfo();
  ~KProjectionInfo();
};
