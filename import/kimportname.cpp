#include "import/kimportname.h"

#include "core/ktextencoding.h"

std::string CleanImportName(std::string_view name) {
  // The model's texts are UTF-8: a name in another encoding (the Western
  // code page of older files) is made UTF-8, each byte that is no part of
  // valid UTF-8 taken as its character in the code page.
  std::string clean;
  clean.reserve(name.size() < MaxImportNameLength ? name.size() : MaxImportNameLength);
  for (std::size_t at = 0; at < name.size();) {
    const char32_t c = KTextEncoding::Next(name, at);
    if (c < 32 || c == 127) continue;
    const std::size_t before = clean.size();
    KTextEncoding::Append(clean, c);
    if (clean.size() > MaxImportNameLength) {
      clean.resize(before);
      break;
    }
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
