#pragma once

#include "core/kcolor.h"

// The scene settings, copied whole by the settings edit's snapshot and by
// its undo item. A new record takes its background colour from the options
// (DefaultSceneBackgroundColor).
struct KSceneParameters {
  KSceneParameters();

  int Width = 640;  // of the published movie, pixels
  int Height = 300;
  int FramesPerSecond = 24;
  int OffsetX = 0;
  int OffsetY = 0;
  float NearZ = 0.001f;  // clipping distances
  float FarZ = 50.0f;
  int TotalFrames = 500;
  int Reserved = 2;  // kept in the document, used by nothing else
  KColor BackgroundColor;
  unsigned ActiveCameraId = 0;  // the camera the camera view shows; 0 none
  bool PlayAfterLoad = true;
  bool LoopPlay = true;
  int Antialiasing = 0;  // 0 disabled, 1 minimal, 2 high, 3 very high
  bool PlayOnMouseOver = false;
  bool EnableResizing = false;
  KColor AmbientColor;
  unsigned CurrentMaterialId = 0;  // not stored in the document
  bool EnableMouseEvents = false;
};
