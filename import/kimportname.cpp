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
