// Feeds the Collada reader a document held in memory, then builds what it
// read through the fuzz targets' builder without a scene: every material,
// every resource filled from its part, shared instances, placements and
// groups.

#include <cstddef>
#include <cstdint>

#include "core/klog.h"
#include "fuzz/importseam.h"
#include "import/kimportcollada.h"
#include "primitives/kgeometryresourcebasecreator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    SetLogFolder("/dev/null/none");  // the log's own failures are silent
    InstallGeometryResourceCreators();
    return true;
  }();
  (void)quiet;
  static KImportCollada reader;  // one reader for every import, as in the program
  reader.SetObjectBudget(20000);
  if (!reader.ReadBuffer(reinterpret_cast<const char*>(data), size, "fuzz")) return 0;
  fuzz::ImportSeam builder;
  unsigned sceneGroup = 0;
  reader.BuildScene(builder, sceneGroup);
  return 0;
}
