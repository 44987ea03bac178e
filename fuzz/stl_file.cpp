// Feeds an STL file from disk to the reader (KImportSTL::Read: the format
// check on the file's size and the block read of its triangles), then runs
// the import's scene step over a real scene (fuzz/importscene.h). The file
// is the process's own in the temporary folder, removed after each input.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/diskinput.h"
#include "fuzz/importscene.h"
#include "import/kimportstl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = (std::filesystem::temp_directory_path() /
                                   ("ombrisk_stl_file_" + std::to_string(::getpid()) + ".stl"))
                                      .string();
  const fuzz::DiskInput input(path, data, size);
  if (!input.Written()) return 0;
  static KImportSTL reader;
  const bool read = reader.Read(path);
  fuzz::ImportIntoScene(reader, read, size % 2 == 0);
  return 0;
}
