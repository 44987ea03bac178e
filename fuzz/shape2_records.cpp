// Feeds the 2D profile records (the chunked form, its version-0 form, and
// both as the tail of an extrusion's parameter record) with outside bytes.
// The first byte picks the reader, the second shifts the body size the
// chunk claims against the bytes that follow. Whatever loads is saved and
// read back, which must give the same profile, and is swept into a mesh.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "core/krecordreader.h"
#include "history/khistory.h"
#include "mesh/kgeometryresource.h"
#include "primitives/kgeometryresourceextrudecreator.h"
#include "primitives/kshape2.h"
#include "primitives/kshape2layer.h"
#include "scene/kscene.h"

namespace {

bool SameProfile(const KShape2& a, const KShape2& b) {
  if (!(a.Flags == b.Flags) || a.Layers.size() != b.Layers.size()) return false;
  for (size_t i = 0; i < a.Layers.size(); ++i)
    if (!(a.Layers[i]->Points == b.Layers[i]->Points)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int reader = data[0] % 4;
  const int shift = static_cast<int8_t>(data[1]);
  const std::string body(reinterpret_cast<const char*>(data + 2), size - 2);
  const int claimed = static_cast<int>(body.size()) + shift;

  KHistory history;
  KScene scene(&history);
  KGeometryResource resource(&scene, &history, 0x200001, 0,
                             reader % 2 ? CreatorTypeRadialExtrude : CreatorTypeLinearExtrude,
                             "Fuzz", "");
  auto* creator = dynamic_cast<KGeometryResourceExtrudeCreator*>(resource.Creator.get());
  if (creator == nullptr || creator->GetProfile() == nullptr) return 0;
  KShape2& profile = *creator->GetProfile();

  std::istringstream in(body);
  bool loaded = false;
  switch (reader) {
    case 0: {
      KRecordReader bounded(in, claimed, "KGeometryResourceExtrudeCreator");
      loaded = profile.LoadData(bounded);
      if (bounded.Consumed() > claimed && claimed >= 0) std::abort();
      break;
    }
    case 1:
      loaded = profile.Load(in);
      break;
    case 2:
      loaded = creator->LoadData(in, claimed);
      break;
    default:
      loaded = creator->LoadParameters(in);
      break;
  }
  creator->Create();
  if (!loaded) return 0;

  std::ostringstream out;
  int written = 0;
  if (!profile.SaveData(out, written)) std::abort();
  KGeometryResource copy(&scene, &history, 0x200002, 0, CreatorTypeLinearExtrude, "Copy", "");
  auto* other = dynamic_cast<KGeometryResourceExtrudeCreator*>(copy.Creator.get());
  if (other == nullptr || other->GetProfile() == nullptr) return 0;
  std::istringstream back(out.str());
  KRecordReader copyReader(back, written, "KGeometryResourceExtrudeCreator");
  if (!other->GetProfile()->LoadData(copyReader) || copyReader.Consumed() != written) std::abort();
  if (!SameProfile(profile, *other->GetProfile())) std::abort();
  return 0;
}
