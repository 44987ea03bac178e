// Feeds the DirectX reader a file of the input after a header of its form
// (text, or binary with the float size chosen by the first byte), then
// builds every slot of every mesh into a geometry resource through a builder
// without a scene, and welds it as the import does.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/klog.h"
#include "import/kimportx.h"
#include "importseam.h"
#include "primitives/kgeometryresourcebasecreator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    SetLogFolder("/dev/null/none");  // the log's own failures are silent
    InstallGeometryResourceCreators();
    return true;
  }();
  (void)quiet;
  std::string file;
  const char* body = reinterpret_cast<const char*>(data);
#if XIMPORT_TEXT
  file = "xof 0303txt 0032";
#else
  if (size == 0) return 0;
  file = (data[0] & 1) != 0 ? "xof 0303bin 0064" : "xof 0303bin 0032";
  ++body;
  --size;
#endif
  file.append(body, size);
  KImportX reader;
  if (!reader.ReadBuffer(file.data(), file.size())) return 0;
  fuzz::ImportSeam builder;
  std::vector<unsigned> ids;
  reader.BuildScene(builder, ids);
  return 0;
}
