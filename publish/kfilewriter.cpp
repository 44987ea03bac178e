#include "publish/kfilewriter.h"

#include "core/katomicfile.h"

bool KFileWriter::Write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                        std::string* error) {
  if (path.filename().empty()) {
    if (error) *error = path.string() + ": the path names no file";
    return false;
  }
  KAtomicFile file(path.string());
  if (file.Write(bytes.data(), bytes.size()) && file.Commit()) return true;
  if (error) *error = file.Error();
  return false;
}

bool KFileWriter::Write(const std::filesystem::path& path, std::string_view text,
                        std::string* error) {
  return Write(path,
               std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                             text.size()),
               error);
}
