// Feeds the records of the animated objects (the keyframe track, the camera
// and the light, in both document versions) with outside bytes, saves what
// was read again and evaluates it: the track at frames around its keys, the
// camera's and the light's pose, matrices and light record. The first byte
// picks the reader, the second shifts the body size the chunk claims against
// the bytes that follow.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "objects/kbezierspline.h"
#include "objects/kcamera.h"
#include "objects/klight.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int reader = data[0] % 9;
  const int shift = static_cast<int8_t>(data[1]);
  const std::string body(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::int64_t claimed = static_cast<std::int64_t>(body.size()) + shift;
  std::istringstream in(body);
  std::ostringstream out;
  int written = 0;

  if (reader < 3) {
    // 0 a current track; 1 and 2 an older one with keys of version 0 and 1.
    KBezierSpline track(nullptr, nullptr, 0);
    if (reader == 0)
      track.LoadData(in, claimed);
    else
      track.Load(in, claimed, reader - 1);
    track.Save(out, written);
    std::vector<int> frames;
    track.GetKeyFrames(frames);
    for (std::size_t i = 0; i < frames.size() && i < 8; ++i) {
      track.Evaluate(static_cast<float>(frames[i]) + 0.5f);
      track.HasKeyAtFrame(frames[i]);
    }
    track.UpdateTangents();
    return 0;
  }
  if (reader < 6) {
    // 3 a current camera record; 4 and 5 older ones of record versions 1, 2.
    KCamera camera(nullptr, nullptr, "", 0, 0);
    if (reader == 3)
      camera.Load(in, claimed);
    else
      camera.LoadParameters(in, claimed, reader - 3);
    camera.Save(out, written);
    camera.SetFrame(1);
    camera.GetModelMatrix();
    camera.GetViewMatrix();
    camera.GetViewMatrixAtFirstFrame();
    return 0;
  }
  // 6 a current light record, 7 an older one; 8 reads a light record and a
  // track from one stream, as the scene's light chunk holds them.
  KLight light(nullptr, nullptr, "", 0, 0);
  if (reader == 7)
    light.LoadParameters(in, claimed);
  else
    light.Load(in, reader == 8 ? claimed / 2 : claimed);
  if (reader == 8) light.PositionSpline->LoadData(in, claimed - claimed / 2);
  light.Save(out, written);
  light.SetFrame(1);
  std::vector<KFinalLight> lights;
  light.GetFinalLight(lights, nullptr);
  return 0;
}
