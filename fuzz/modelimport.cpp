// Feeds one model reader (STL, LightWave or 3D Studio, chosen at build
// time) a file held in memory, then runs the import's scene step over a
// real scene (fuzz/importscene.h), with the file's group for inputs of even
// size and individual objects for the others.

#include <cstddef>
#include <cstdint>

#include "fuzz/importscene.h"
#if MODELIMPORT_STL
#include "import/kimportstl.h"
#elif MODELIMPORT_LWO
#include "import/kimportlwo.h"
#else
#include "import/kimport3ds.h"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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
  fuzz::ImportIntoScene(reader, read, size % 2 == 0);
  return 0;
}
