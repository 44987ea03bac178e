// Saving and loading a scene document of one imported mesh of a million
// triangles, beside writing and reading the same number of bytes raw
// through the same file paths (the atomic writer, the whole-file read).
// Each of save and load reports its ratio to the raw figures as counters.
//
// The raw reads that load is measured against:
// - BM_RawRead: the whole-file read into a string, as the importers read
//   their files: fresh memory, filled with zeros and then read into
//   (counter "vs_raw");
// - BM_RawReadFresh: the least a load must do, reading the file into fresh
//   memory of its size that nothing wrote before (counter "vs_fresh");
// - BM_RawReadCopy: that read and one copy of its bytes into fresh memory
//   of the loaded mesh's size (its faces and vertices), the least a load
//   that builds the mesh must do (counter "vs_copy").
// Each ratio is taken over the median of the raw runs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/benchruns.h"
#include "core/katomicfile.h"
#include "core/kmemory.h"
#include "core/kregularfile.h"
#include "mesh/kgeometrysurface.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "scene/kscene.h"
#include "tests/support/scenedocument.h"

namespace {

// A strip of a million vertices.
constexpr int Triangles = 999998;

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
    const KGeometryResource& mesh = *scene.GetGeometryResource(instance->ResourceId);
    meshBytes = mesh.Vertices.size() * sizeof(KVertex);
    for (const auto& surface : mesh.Surfaces) meshBytes += surface->Faces.size() * sizeof(KFace);
  }
  // What the loaded mesh holds in memory: its vertices and faces.
  std::size_t meshBytes = 0;
};

MeshScene& Scene() {
  static MeshScene scene;
  return scene;
}

// Seconds per iteration of each run of the raw benchmarks, for the ratios.
std::vector<double> rawWrite, rawRead, rawReadFresh, rawReadCopy;

double Median(std::vector<double> runs) {
  if (runs.empty()) return 0;
  std::sort(runs.begin(), runs.end());
  const std::size_t middle = runs.size() / 2;
  return runs.size() % 2 == 1 ? runs[middle] : (runs[middle - 1] + runs[middle]) / 2;
}

void Ratio(benchmark::State& state, const char* name, double seconds,
           const std::vector<double>& raw) {
  const double reference = Median(raw);
  if (reference > 0) state.counters[name] = seconds / reference;
}

// The file read whole, with plain system calls, into fresh memory of its
// size that nothing wrote before; its size, 0 when it cannot be read.
std::size_t ReadFresh(const std::string& path, std::unique_ptr<char[]>& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat status {};
  std::size_t count = 0;
  if (::fstat(fd, &status) == 0 && status.st_size > 0) {
    const auto size = static_cast<std::size_t>(status.st_size);
    bytes = MakeArrayOrNull<char>(size);
    AdviseLargePages(bytes.get(), size);
    while (bytes != nullptr && count < size) {
      const ::ssize_t n = ::read(fd, bytes.get() + count, size - count);
      if (n <= 0) break;
      count += static_cast<std::size_t>(n);
    }
  }
  ::close(fd);
  return count;
}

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
  rawWrite.push_back(Timed(state, [&] {
    KAtomicFile file(path);
    file.Write(bytes.data(), bytes.size());
    if (!file.Commit()) state.SkipWithError("raw write failed");
  }));
}

void BM_SaveDocument(benchmark::State& state) {
  MeshScene& s = Scene();
  const double seconds = Timed(state, [&] {
    if (!s.scene.SaveAs(s.path)) state.SkipWithError("save failed");
  });
  Ratio(state, "vs_raw", seconds, rawWrite);
}

void BM_RawRead(benchmark::State& state) {
  const std::string path = Scene().path;
  rawRead.push_back(Timed(state, [&] {
    std::string bytes;
    if (!ReadRegularFile(path, bytes, "")) state.SkipWithError("raw read failed");
    benchmark::DoNotOptimize(bytes.data());
  }));
}

void BM_RawReadFresh(benchmark::State& state) {
  const std::string path = Scene().path;
  rawReadFresh.push_back(Timed(state, [&] {
    std::unique_ptr<char[]> bytes;
    if (ReadFresh(path, bytes) == 0) state.SkipWithError("raw read failed");
    benchmark::DoNotOptimize(bytes.get());
  }));
}

void BM_RawReadCopy(benchmark::State& state) {
  const std::string path = Scene().path;
  const std::size_t meshBytes = Scene().meshBytes;
  rawReadCopy.push_back(Timed(state, [&] {
    std::unique_ptr<char[]> bytes;
    const std::size_t size = ReadFresh(path, bytes);
    if (size == 0) {
      state.SkipWithError("raw read failed");
      return;
    }
    // Fresh room of the mesh's size, offered large pages as the mesh's
    // arrays are, filled once from the file's bytes.
    std::unique_ptr<char[]> mesh = MakeArrayOrNull<char>(meshBytes);
    if (mesh == nullptr) {
      state.SkipWithError("no memory");
      return;
    }
    AdviseLargePages(mesh.get(), meshBytes);
    for (std::size_t at = 0; at < meshBytes; at += size)
      std::memcpy(mesh.get() + at, bytes.get(), std::min(size, meshBytes - at));
    benchmark::DoNotOptimize(mesh.get());
  }));
}

void BM_LoadDocument(benchmark::State& state) {
  const std::string path = Scene().path;
  const double seconds = Timed(state, [&] {
    KScene loaded(nullptr);
    if (!loaded.Load(path)) state.SkipWithError("load failed");
  });
  Ratio(state, "vs_raw", seconds, rawRead);
  Ratio(state, "vs_fresh", seconds, rawReadFresh);
  Ratio(state, "vs_copy", seconds, rawReadCopy);
}

}  // namespace

BENCHMARK(BM_RawWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(bench::MinTime<1000>);
BENCHMARK(BM_SaveDocument)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Apply(bench::MinTime<1000>);
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(bench::MinTime<1000>);
BENCHMARK(BM_RawReadFresh)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Apply(bench::MinTime<1000>);
BENCHMARK(BM_RawReadCopy)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Apply(bench::MinTime<1000>);
BENCHMARK(BM_LoadDocument)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Apply(bench::MinTime<1000>);
