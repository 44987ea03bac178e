#pragma once

#include <cstdint>

#include "core/kcolor.h"

struct KSceneParameters;

// The scene's settings that a publish reads: the stage, the timing, the
// playback switches, the colours and the camera the movie starts with.
struct KSceneHeaderValues {
  int width = 640;
  int height = 300;
  int offsetX = 0;
  int offsetY = 0;
  int framesPerSecond = 24;
  int totalFrames = 500;
  float nearZ = 0.001f;
  float farZ = 50.0f;
  int antialiasing = 0;  // 0, 2, 4 or 16
  bool playAfterLoad = true;
  bool loopPlay = true;
  bool playOnMouseOver = false;
  bool enableResizing = false;
  bool enableMouseEventsInAPI = false;
  KColor background{0.0f, 0.0f, 0.0f};
  KColor ambient{0.0f, 0.0f, 0.0f};
  std::uint32_t activeCameraId = 0;

  // The values of a scene's settings.
  static KSceneHeaderValues Of(const KSceneParameters& parameters);
  // The scene stores the antialiasing level as 0 to 3 (disabled, minimal,
  // high, very high); the stream carries the player's sample counts 0, 2,
  // 4 and 16. A level outside 0 to 3 is streamed as 0.
  static int StreamedAntialiasing(int level);
};
