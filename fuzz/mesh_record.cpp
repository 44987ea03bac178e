// Feeds the resource record readers (the chunked record and its version-0
// form) with the input as the whole record; the creator type they read
// builds its creator.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "core/klog.h"
#include "mesh/kgeometryresource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    SetLogFolder("/dev/null/none");  // the log's own failures are silent
    return true;
  }();
  (void)quiet;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    std::istringstream in(bytes);
    KGeometryResource resource(nullptr, nullptr, 0, 0, 0, "", "");
    resource.LoadData(in, static_cast<int>(size));
  }
  {
    std::istringstream in(bytes);
    KGeometryResource resource(nullptr, nullptr, 0, 0, 0, "", "");
    resource.LoadParameters(in, static_cast<int>(size));
  }
  return 0;
}
