// Saving and loading a scene document of one imported mesh of a million
// triangles, beside writing and reading the same number of bytes raw
// through the same file paths (the atomic writer, the whole-file read).
// Each of save and load reports its ratio to the raw figure as the counter
// "vs_raw".
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>

#include "core/katomicfile.h"
#include "core/kregularfile.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "scene/kscene.h"
#include "tests/support/scenedocument.h"

namespace {

constexpr int Triangles = 1000000;

std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() / "scene_document_bench";
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

struct MeshScene {
  KScene scene{nullptr};
  std::string path = (Folder() / "mesh.omb").string();
  std::size_t bytes = 0;
  MeshScene() {
    KGeometryInstance* instance = scene.CreateGeometryInstanceWithGeometryResourceArray(
        CreatorTypeGeometry, "Mesh", "", nullptr, nullptr);
    scenedocument::FillMesh(*scene.GetGeometryResource(instance->ResourceId), Triangles);
    scene.SaveAs(path);
    bytes = std::filesystem::file_size(path);
  }
};

MeshScene& Scene() {
  static MeshScene scene;
  return scene;
}

// Seconds per iteration of the raw runs, for the ratios.
double rawWrite = 0, rawRead = 0;

template <class Run>
double Timed(benchmark::State& state, Run&& run) {
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const auto stop = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(stop - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Scene().bytes));
  return total / static_cast<double>(state.iterations());
}

void BM_RawWrite(benchmark::State& state) {
  const std::string bytes(Scene().bytes, 'x');
  const std::string path = (Folder() / "raw.bin").string();
  rawWrite = Timed(state, [&] {
    KAtomicFile file(path);
    file.Write(bytes.data(), bytes.size());
    if (!file.Commit()) state.SkipWithError("raw write failed");
  });
}

void BM_SaveDocument(benchmark::State& state) {
  MeshScene& s = Scene();
  const double seconds = Timed(state, [&] {
    if (!s.scene.SaveAs(s.path)) state.SkipWithError("save failed");
  });
  if (rawWrite > 0) state.counters["vs_raw"] = seconds / rawWrite;
}

void BM_RawRead(benchmark::State& state) {
  const std::string path = Scene().path;
  rawRead = Timed(state, [&] {
    std::string bytes;
    if (!ReadRegularFile(path, bytes, "")) state.SkipWithError("raw read failed");
    benchmark::DoNotOptimize(bytes.data());
  });
}

void BM_LoadDocument(benchmark::State& state) {
  const std::string path = Scene().path;
  const double seconds = Timed(state, [&] {
    KScene loaded(nullptr);
    if (!loaded.Load(path)) state.SkipWithError("load failed");
  });
  if (rawRead > 0) state.counters["vs_raw"] = seconds / rawRead;
}

}  // namespace

BENCHMARK(BM_RawWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
