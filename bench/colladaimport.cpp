// Reading the largest Collada files of the shared corpus: ours (the format
// check, which keeps the parsed document, the read into records and the
// build of every resource) against Debian's assimp in the same run (its
// importer alone, without post-processing), where it is installed.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/assimpreference.h"
#include "bench/importbuilder.h"
#include "core/klog.h"
#include "import/kimportcollada.h"

namespace {

const std::string Folder = std::string(OMBRISK_CORPUS_DIR) + "/dae/";
const char* const Files[] = {"upperarm.dae", "seymour_plane_triangles.dae",
                             "seymour_plane_polylist.dae", "asus_xtion_pro_camera.dae", "cafe.dae"};

void Ours(benchmark::State& state, const std::string& path) {
  SetLogFolder("/dev/null/none");
  KImportCollada reader;
  const bench::PageFaults faults;
  for (auto _ : state) {
    bench::ImportBuilder builder;
    unsigned group = 0;
    const bool done =
        reader.CheckFormat(path) && reader.Read(path) && reader.BuildScene(builder, group);
    if (!done) state.SkipWithError("not read");
    benchmark::DoNotOptimize(group);
  }
  faults.Report(state);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

const bool Registered = [] {
  for (const char* file : Files) {
    const std::string path = std::string(Folder) + file;
    if (!std::filesystem::exists(path)) continue;
    benchmark::RegisterBenchmark((std::string("Ours/") + file).c_str(), Ours, path)
        ->Unit(benchmark::kMillisecond);
#if OMBRISK_REFERENCE_ASSIMP
    benchmark::RegisterBenchmark((std::string("Assimp/") + file).c_str(), bench::AssimpRead, path)
        ->Unit(benchmark::kMillisecond);
#endif
  }
  return true;
}();

}  // namespace
