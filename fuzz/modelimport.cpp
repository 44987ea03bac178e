// Feeds one model reader (STL, LightWave or 3D Studio, chosen at build
// time) a file held in memory, then builds its records through a scene builder that
// fills and welds real resources and records every call. A read that fails
// must leave nothing to build (the scene an import fails in stays as it
// was); a read that succeeds must build meshes whose corners lie inside
// their resources.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/klog.h"
#include "importseam.h"
#include "primitives/kgeometryresourcebasecreator.h"
#if MODELIMPORT_STL
#include "import/kimportstl.h"
#elif MODELIMPORT_LWO
#include "import/kimportlwo.h"
#else
#include "import/kimport3ds.h"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    SetLogFolder("/dev/null/none");  // the log's own failures are silent
    InstallGeometryResourceCreators();
    return true;
  }();
  (void)quiet;
#if MODELIMPORT_STL
  static KImportSTL reader;
  const bool read = reader.ReadBuffer(data, size, "fuzz.stl");
#elif MODELIMPORT_LWO
  static KImportLWO reader;
  const bool read = reader.ReadBuffer(reinterpret_cast<const char*>(data), size);
#else
  static KImport3DS reader;
  const bool read = reader.ReadBuffer(data, size);
#endif
  fuzz::ImportSeam seam;
  std::vector<unsigned> ids;
  const bool built = reader.BuildScene(seam, ids);
  if (!read && (seam.calls != 0 || !ids.empty() || !built)) std::abort();
  return 0;
}
