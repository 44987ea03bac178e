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
  h.antialiasing = p.Antialiasing;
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
