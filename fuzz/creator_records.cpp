// Feeds the creator records of the scene document (the common block, the
// plane, box and plain-mesh records and their version-0 forms) with outside
// bytes, saves the record again, then builds the mesh from whatever was
// loaded, its counts capped (capbuild.h). The first byte picks the reader,
// the second shifts the body size the chunk claims against the bytes that
// follow.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "capbuild.h"
#include "core/kstreamutils.h"
#include "history/khistory.h"
#include "mesh/kgeometryresource.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "scene/kscene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // Reader 0 the common block; 1 to 3 the plane, box and plain-mesh records;
  // 4 to 6 their version-0 forms.
  static const int Types[] = {CreatorTypeBox,      CreatorTypePlane, CreatorTypeBox,
                              CreatorTypeGeometry, CreatorTypePlane, CreatorTypeBox,
                              CreatorTypeGeometry};
  const int reader = data[0] % 7;
  const int shift = static_cast<int8_t>(data[1]);
  const std::string body(reinterpret_cast<const char*>(data + 2), size - 2);
  const int claimed = static_cast<int>(body.size()) + shift;

  KHistory history;
  KScene scene(&history);
  KGeometryResource resource(&scene, &history, 0x200001, 0, Types[reader], "Fuzz", "");
  KGeometryResourceBaseCreator* creator = KGeometryResourceBaseCreator::Of(&resource);
  if (creator == nullptr) return 0;

  std::istringstream in(body);
  bool loaded = false;
  if (reader == 0)
    loaded = creator->LoadCommonData(in, claimed);
  else if (reader < 4)
    loaded = creator->LoadData(in, claimed);
  else
    loaded = creator->LoadParameters(in);
  (void)loaded;

  std::ostringstream out;
  int written = 0;
  creator->SaveCommonData(out, written);
  creator->SaveData(out, written);
  fuzz::CapBuildSizes(creator);
  creator->Create();
  return 0;
}
