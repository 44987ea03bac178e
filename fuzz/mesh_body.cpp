// Feeds the mesh body readers (the chunked layout and the version-0 layout)
// with the input as the whole body, then runs what every loaded mesh goes
// through: normals and welding.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "core/klog.h"
#include "mesh/kgeometryresource.h"

namespace {

void Exercise(KGeometryResource& mesh) {
  mesh.UpdateNormals();
  mesh.WeldVertices();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    SetLogFolder("/dev/null/none");  // the log's own failures are silent
    return true;
  }();
  (void)quiet;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const int bodySize = static_cast<int>(size);
  {
    std::istringstream in(bytes);
    KGeometryResource mesh(nullptr, nullptr, 1, 0, 0, "", "");
    if (mesh.LoadGeometryDataBody(in, bodySize)) Exercise(mesh);
  }
  {
    std::istringstream in(bytes);
    KGeometryResource mesh(nullptr, nullptr, 1, 0, 0, "", "");
    if (mesh.LoadGeometry(in, bodySize)) Exercise(mesh);
  }
  return 0;
}
