#include "import/kimportname.h"

std::string CleanImportName(std::string_view name) {
  std::string clean;
  clean.reserve(name.size() < MaxImportNameLength ? name.size() : MaxImportNameLength);
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) continue;
    clean.push_back(c);
    if (clean.size() == MaxImportNameLength) break;
  }
  return clean;
}

namespace {

// Where the last part of the path starts.
std::size_t LastPartStart(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string_view::npos ? 0 : separator + 1;
}

}  // namespace

std::string ImportFileName(std::string_view path) {
  const std::string_view name = path.substr(LastPartStart(path));
  if (name == "." || name == "..") return std::string();
  return std::string(name);
}

std::string ImportReplaceExtension(std::string_view path, std::string_view suffix) {
  const std::size_t start = LastPartStart(path);
  const std::size_t dot = path.rfind('.');
  std::string result(dot != std::string_view::npos && dot >= start ? path.substr(0, dot) : path);
  result += suffix;
  return result;
}

std::string ImportBaseName(std::string_view path) {
  return ImportFileName(ImportReplaceExtension(path, ""));
}

bool ImportHasExtension(std::string_view path, std::string_view extension) {
  const std::string_view name = path.substr(LastPartStart(path));
  if (name.size() < extension.size()) return false;
  const std::string_view end = name.substr(name.size() - extension.size());
  for (std::size_t i = 0; i < end.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(end[i]) != lower(extension[i])) return false;
  }
  return true;
}
