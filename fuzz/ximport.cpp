// Feeds the DirectX reader a file of the input after a header of its form
// (text, or binary with the float size chosen by the first byte), then runs
// the import's scene step over a real scene (fuzz/importscene.h), with the
// file's group for inputs of even size and individual objects for the
// others.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/importscene.h"
#include "import/kimportx.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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
  static KImportX reader;  // one reader for every import, as in the program
  const bool read = reader.ReadBuffer(file.data(), file.size());
  fuzz::ImportIntoScene(reader, read, size % 2 == 0);
  return 0;
}
