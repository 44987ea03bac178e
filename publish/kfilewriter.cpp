#include "publish/kfilewriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

namespace {

void SetError(std::string* error, const std::filesystem::path& path, const std::string& reason) {
  if (error) *error = path.string() + ": " + reason;
}

// Opens a temporary file of a new name in the folder of `path`; the "x" mode
// never opens a file that is there already.
std::FILE* OpenTemporary(const std::filesystem::path& path, std::filesystem::path& temporary) {
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%08x.part", static_cast<unsigned>(random()));
    temporary = path;
    temporary += suffix;
    std::FILE* file = std::fopen(temporary.c_str(), "wbx");
    if (file || errno != EEXIST) return file;
  }
  return nullptr;
}

}  // namespace

bool KFileWriter::Write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                        std::string* error) {
  if (path.filename().empty()) {
    SetError(error, path, "the path names no file");
    return false;
  }
  std::filesystem::path temporary;
  std::FILE* file = OpenTemporary(path, temporary);
  if (!file) {
    SetError(error, path, std::strerror(errno));
    return false;
  }
  bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  int writeErrno = errno;
  if (std::fclose(file) != 0 && written) {
    written = false;
    writeErrno = errno;
  }
  std::error_code code;
  if (!written) {
    std::filesystem::remove(temporary, code);
    SetError(error, path, std::strerror(writeErrno));
    return false;
  }
  std::filesystem::rename(temporary, path, code);
  if (code) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    SetError(error, path, code.message());
    return false;
  }
  return true;
}

bool KFileWriter::Write(const std::filesystem::path& path, std::string_view text,
                        std::string* error) {
  return Write(path,
               std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                             text.size()),
               error);
}
