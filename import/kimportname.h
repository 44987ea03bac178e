#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The longest name an import gives a scene object, in bytes.
inline constexpr std::size_t MaxImportNameLength = 1024;

// A name from a model file as the scene takes it: control bytes (below 32,
// and 127) removed, then cut to MaxImportNameLength bytes.
std::string CleanImportName(std::string_view name);
