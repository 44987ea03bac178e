// Feeds the parameter records of the cylinder, torus, sphere, arrow, gear,
// extruded sphere, textured plane and 3D text creators (chunk bodies and
// version-0 forms) with outside bytes, saves the record again, then builds
// the mesh from whatever was loaded, its counts capped (capbuild.h). The
// first byte picks the creator and the reader, the second shifts the body
// size the chunk claims against the bytes that follow.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "capbuild.h"
#include "history/khistory.h"
#include "mesh/kgeometryresource.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "scene/kscene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const int Types[] = {CreatorTypeCylinder,      CreatorTypeTorus, CreatorTypeSphere,
                              CreatorTypeArrow,         CreatorTypeGear,  CreatorTypeExtrudedSphere,
                              CreatorTypeTexturedPlane, CreatorTypeText};
  const int type = Types[(data[0] & 0x7F) % 8];
  const bool version0 = (data[0] & 0x80) != 0;
  const int shift = static_cast<int8_t>(data[1]);
  const std::string body(reinterpret_cast<const char*>(data + 2), size - 2);
  const int claimed = static_cast<int>(body.size()) + shift;

  KHistory history;
  KScene scene(&history);
  KGeometryResource resource(&scene, &history, 0x200001, 0, type, "Fuzz", "");
  KGeometryResourceBaseCreator* creator = KGeometryResourceBaseCreator::Of(&resource);
  if (creator == nullptr) return 0;

  std::istringstream in(body);
  if (version0)
    creator->LoadParameters(in);
  else
    creator->LoadData(in, claimed);
  std::ostringstream out;
  int written = 0;
  creator->SaveData(out, written);
  fuzz::CapBuildSizes(creator);
  creator->Create();
  return 0;
}
