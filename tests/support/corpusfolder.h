#pragma once

// The shared corpus of real model files, a folder for each format, beside
// the checkout (../shared/corpus, found from the source tree by the build);
// the corpus tests skip where it is missing.

#include <filesystem>

inline const std::filesystem::path CorpusFolder = OMBRISK_CORPUS_DIR;
