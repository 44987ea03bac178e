// Reading the largest Collada files of the shared corpus: ours (the format
// check, which keeps the parsed document, the read into records and the
// build of every resource) against Debian's assimp in the same run (its
// importer alone, without post-processing), where it is installed.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/importbuilder.h"
#include "core/klog.h"
#include "import/kimportcollada.h"
#include "primitives/kgeometryresourcebasecreator.h"

#ifdef OMBRISK_BENCH_ASSIMP
#include <assimp/scene.h>

#include <assimp/Importer.hpp>
#endif

namespace {

const char* const Folder = "/work/shared/corpus/dae/";
const char* const Files[] = {"upperarm.dae", "seymour_plane_triangles.dae",
                             "seymour_plane_polylist.dae", "asus_xtion_pro_camera.dae"};

void Ours(benchmark::State& state, const std::string& path) {
  SetLogFolder("/dev/null/none");
  InstallGeometryResourceCreators();
  KImportCollada reader;
  for (auto _ : state) {
    bench::ImportBuilder builder;
    unsigned group = 0;
    const bool done =
        reader.CheckFormat(path) && reader.Read(path) && reader.BuildScene(builder, group);
    if (!done) state.SkipWithError("not read");
    benchmark::DoNotOptimize(group);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

#ifdef OMBRISK_BENCH_ASSIMP
void Assimp(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, 0);
    if (scene == nullptr) state.SkipWithError("not read");
    benchmark::DoNotOptimize(scene);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
#endif

const bool Registered = [] {
  for (const char* file : Files) {
    const std::string path = std::string(Folder) + file;
    if (!std::filesystem::exists(path)) continue;
    benchmark::RegisterBenchmark((std::string("Ours/") + file).c_str(), Ours, path)
        ->Unit(benchmark::kMillisecond);
#ifdef OMBRISK_BENCH_ASSIMP
    benchmark::RegisterBenchmark((std::string("Assimp/") + file).c_str(), Assimp, path)
        ->Unit(benchmark::kMillisecond);
#endif
  }
  return true;
}();

}  // namespace
