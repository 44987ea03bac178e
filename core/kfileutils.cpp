/*
 * Answers questions about a file on disk and cuts path strings. The version and length functions
 * ask the file system and report a failure as an empty string or 0, without throwing for a missing
 * file. The path functions look at the text alone; directory and file name split at the same
 * separator, so joined again they give the original path.
 */
#include "core/kfileutils.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/kversion.h"

namespace {

// A backslash wins even when a slash comes later: in "a\b/c" the file name is "b/c".
std::size_t LastSeparator(const std::string& path) {
  const std::size_t backslash = path.rfind('\\');
  return backslash != std::string::npos ? backslash : path.rfind('/');
}

}  // namespace

std::string GetFileVersionString(const std::string& path) {
  // The program's modules carry no version resources here: the build's
  // version stands for them, and only they have one.
  if (path.empty()) {
    return "";
  }
  std::error_code error;
  // Both sides are made canonical, so a relative path or a symbolic link to the executable still
  // matches.
  const std::filesystem::path file = std::filesystem::canonical(path, error);
  if (error) {
    return "";
  }
  const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", error);
  if (error || file != self) {
    return "";
  }
  return OMBRISK_VERSION_STRING;
}

int GetFileLength(const std::string& path) {
  std::error_code error;
  // Checked first because a stream may open a folder, whose end position is no file size.
  if (std::filesystem::is_directory(path, error)) {
    return 0;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open()) {
    return 0;
  }
  file.seekg(0, std::ios::end);
  const std::streampos end = file.tellg();
  file.seekg(0, std::ios::beg);
  const std::streampos start = file.tellg();
  if (end == std::streampos(-1) || start == std::streampos(-1)) {
    return 0;
  }
  const std::streamoff length = end - start;
  if (length < 0) {
    return 0;
  }
  return length > INT32_MAX ? INT32_MAX : static_cast<int>(length);
}

std::string GetFileNameFromPath(const std::string& path) {
  const std::size_t separator = LastSeparator(path);
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string GetDirectoryFromPath(const std::string& path) {
  const std::size_t separator = LastSeparator(path);
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

std::string RemoveFileExtension(const std::string& path) {
  // "archive.tar.gz" gives "archive.tar", and "dir.v2/name" gives "dir".
  const std::size_t dot = path.rfind('.');
  if (dot != std::string::npos) {
    return path.substr(0, dot);
  }
  return GetFileNameFromPath(path).empty() ? std::string() : path;
}
