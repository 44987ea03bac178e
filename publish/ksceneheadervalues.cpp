#include "publish/ksceneheadervalues.h"

#include "scene/ksceneparameters.h"

KSceneHeaderValues KSceneHeaderValues::Of(const KSceneParameters& p) {
  KSceneHeaderValues h;
  h.width = p.Width;
  h.height = p.Height;
  h.offsetX = p.OffsetX;
  h.offsetY = p.OffsetY;
  h.framesPerSecond = p.FramesPerSecond;
  h.totalFrames = p.TotalFrames;
  h.nearZ = p.NearZ;
  h.farZ = p.FarZ;
  h.antialiasing = StreamedAntialiasing(p.Antialiasing);
  h.playAfterLoad = p.PlayAfterLoad;
  h.loopPlay = p.LoopPlay;
  h.playOnMouseOver = p.PlayOnMouseOver;
  h.enableResizing = p.EnableResizing;
  h.enableMouseEventsInAPI = p.EnableMouseEvents;
  h.background = p.BackgroundColor;
  h.ambient = p.AmbientColor;
  h.activeCameraId = p.ActiveCameraId;
  return h;
}

int KSceneHeaderValues::StreamedAntialiasing(int level) {
  static constexpr int Samples[] = {0, 2, 4, 16};
  return level >= 0 && level <= 3 ? Samples[level] : 0;
}
