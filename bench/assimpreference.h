#pragma once

// The readers' reference in the benchmarks: Debian's assimp reading a file
// without post-processing (it also builds its meshes), or with the steps
// given, timed in the same run as ours. Linked into the benchmarks only,
// never into the program.

#if OMBRISK_REFERENCE_ASSIMP
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <assimp/Importer.hpp>
#include <cstdint>
#include <filesystem>
#include <string>

#include "bench/pagefaults.h"

namespace bench {

// Whether assimp reads the file at all.
inline bool AssimpReads(const std::string& file) {
  Assimp::Importer importer;
  return importer.ReadFile(file, 0) != nullptr;
}

inline void AssimpReadWith(benchmark::State& state, const std::string& file, unsigned steps) {
  if (!std::filesystem::is_regular_file(file)) {
    state.SkipWithError("no corpus");
    return;
  }
  Assimp::Importer importer;
  const PageFaults faults;
  bool read = true;
  for (auto _ : state) {
    const aiScene* scene = importer.ReadFile(file, steps);
    read = read && scene != nullptr;
    benchmark::DoNotOptimize(scene);
    importer.FreeScene();
  }
  // A file the reference cannot read is the reference's limit, not a
  // failure of the run: its row says so.
  if (!read) state.SetLabel("assimp cannot read this file");
  faults.Report(state);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::filesystem::file_size(file)));
}

inline void AssimpRead(benchmark::State& state, const std::string& file) {
  AssimpReadWith(state, file, 0);
}

}  // namespace bench
#endif
