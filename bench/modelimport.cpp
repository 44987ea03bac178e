// Reading the largest 3D Studio and STL files of the shared corpus (where it
// exists): ours (the file read into records, then built into real resources
// through a builder without a scene) beside Debian's assimp in
// the same run (ReadFile without post-processing, which also builds its
// meshes). assimp is linked into this benchmark only, never into the
// program.
//
// The resources of a large STL file are tens of megabytes; freed at the end
// of each round, glibc hands them back to the system once more than about
// twice its largest block is free at the top of its heap, and the next
// round faults every page in again, which on a virtual machine can cost
// more than the reading (the faults counter shows it). The STL reader
// holds no more than its mesh, which stays below that; the whole import
// into a scene holds more. To time the work itself, as one import into a
// scene that keeps its meshes would, run with the allocator keeping its
// memory:
//   GLIBC_TUNABLES=glibc.malloc.trim_threshold=1000000000:glibc.malloc.mmap_threshold=1000000000

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/assimpreference.h"
#include "bench/importbuilder.h"
#include "bench/pagefaults.h"
#include "core/klog.h"
#include "history/khistory.h"
#include "import/kimport3ds.h"
#include "import/kimportoptions.h"
#include "import/kimportstl.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "scene/kscene.h"

namespace {

const std::string Corpus = std::string(OMBRISK_CORPUS_DIR) + "/";

void Ours(benchmark::State& state, KImport& reader, const std::string& file) {
  bench::ImportRounds(state, file, [&reader]() -> KImport& { return reader; });
}

// The whole import into a new scene with the import dialog's defaults: the
// read, the build through the scene's creation calls and the shared step
// (weld, scale, centre, rebuild with normals, pivots).
void IntoScene(benchmark::State& state, KImport& reader, const std::string& file) {
  SetLogFolder("/dev/null/none");
  if (!std::filesystem::exists(file)) {
    state.SkipWithError("no corpus");
    return;
  }
  const KImportOptions options;
  const bench::PageFaults faults;
  for (auto _ : state) {
    KHistory history;
    KScene scene(&history);
    if (!reader.Import(&scene, file, &options)) state.SkipWithError("import failed");
    benchmark::DoNotOptimize(scene.Objects().Resources().size());
  }
  faults.Report(state);
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(file)));
}

#if OMBRISK_REFERENCE_ASSIMP
void Reference(benchmark::State& state, const std::string& file) { bench::AssimpRead(state, file); }
#endif

void Ours3DS(benchmark::State& state, const char* name) {
  KImport3DS reader;
  Ours(state, reader, Corpus + "3ds/" + name);
}
void OursSTL(benchmark::State& state, const char* name) {
  KImportSTL reader;
  Ours(state, reader, Corpus + "stl/" + name);
}
void Scene3DS(benchmark::State& state, const char* name) {
  KImport3DS reader;
  IntoScene(state, reader, Corpus + "3ds/" + name);
}
void SceneSTL(benchmark::State& state, const char* name) {
  KImportSTL reader;
  IntoScene(state, reader, Corpus + "stl/" + name);
}

}  // namespace

BENCHMARK_CAPTURE(Ours3DS, gnome, "gnome.3DS")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours3DS, skeleton, "SKELETON.3DS")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OursSTL, ultimaker, "UltimakerRobot_support.stl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OursSTL, simple_mesh, "simple_mesh_binary.stl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Scene3DS, gnome, "gnome.3DS")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SceneSTL, ultimaker, "UltimakerRobot_support.stl")->Unit(benchmark::kMillisecond);
#if OMBRISK_REFERENCE_ASSIMP
BENCHMARK_CAPTURE(Reference, gnome, Corpus + "3ds/gnome.3DS")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Reference, skeleton, Corpus + "3ds/SKELETON.3DS")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Reference, ultimaker, Corpus + "stl/UltimakerRobot_support.stl")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Reference, simple_mesh, Corpus + "stl/simple_mesh_binary.stl")
    ->Unit(benchmark::kMillisecond);
#endif
