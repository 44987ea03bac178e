#pragma once

// The shared corpus of real model files, a folder for each format; the
// corpus tests skip where it is missing.

#include <filesystem>

inline const std::filesystem::path CorpusFolder = "/work/shared/corpus";
