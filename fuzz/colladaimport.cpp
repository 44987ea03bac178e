// Feeds the Collada reader a document held in memory, then runs the
// import's scene step over a real scene (fuzz/importscene.h): materials,
// resources filled from their parts, shared instances, placements and the
// node groups, kept for inputs of even size and flattened for the others.

#include <cstddef>
#include <cstdint>

#include "fuzz/importscene.h"
#include "import/kimportcollada.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static KImportCollada reader;  // one reader for every import, as in the program
  reader.SetObjectBudget(20000);
  const bool read = reader.ReadBuffer(reinterpret_cast<const char*>(data), size, "fuzz");
  fuzz::ImportIntoScene(reader, read, size % 2 == 0);
  return 0;
}
