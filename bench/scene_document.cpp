// Saving and loading a scene document of one mesh of a million triangles,
// beside writing and reading the same number of bytes raw through the same
// file paths (the atomic writer, the whole-file read). Each of save and
// load reports its ratio to the raw figures as counters.
//
// Two meshes are loaded, each beside the raw reads of its own file:
// - strip: a strip of triangles whose winding alternates, so that next
//   faces face opposite ways and every vertex's corners are smoothed each
//   over its own faces (the slowest way a vertex is smoothed), three faces
//   a vertex;
// - grid: a height field of the same number of triangles wound one way, as
//   an imported model is: six faces a vertex, most vertices smooth, and a
//   crease every 8 columns, whose vertices (a quarter of them, as in the
//   documents made of the corpus's models) are smoothed corner by corner.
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
// Each ratio is taken over the median of the raw runs of the same file.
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

// A million triangles each.
constexpr int Triangles = 999998;
constexpr int GridColumns = 1000;
constexpr int GridRows = 500;

std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() / "scene_document_bench";
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

// A height field of columns x rows cells, two triangles a cell wound the
// same way, in rows as a model's faces mostly come: low bumps everywhere
// (the faces at a vertex within the smooth angle of one another) and a
// step of a cell's height every 8 columns (a crease).
void FillGrid(KGeometryResource& resource, int columns, int rows) {
  resource.Clear();
  const int across = columns + 1;
  resource.CreateVertices(across * (rows + 1));
  for (int y = 0; y <= rows; ++y) {
    for (int x = 0; x <= columns; ++x) {
      const float bump = static_cast<float>((x * 7 + y * 13) % 17) * 0.01f;
      const float step = static_cast<float>(x / 8);
      resource.Vertices[static_cast<std::size_t>(y * across + x)].Position =
          KPoint(static_cast<float>(x), static_cast<float>(y), bump + step);
    }
  }
  KGeometrySurface* surface = resource.CreateSurface();
  surface->CreateFaces(2 * columns * rows);
  std::size_t f = 0;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) {
      const int v = y * across + x;
      KFace& lower = surface->Faces[f++];
      lower.a = v;
      lower.b = v + 1;
      lower.c = v + across + 1;
      KFace& upper = surface->Faces[f++];
      upper.a = v;
      upper.b = v + across + 1;
      upper.c = v + across;
    }
  }
  if (resource.Creator != nullptr) resource.Creator->Create();
}

// One document of one mesh, saved once, with the raw runs of its file.
struct MeshScene {
  KScene scene{nullptr};
  std::string path;
  std::size_t bytes = 0;
  // What the loaded mesh holds in memory: its vertices and faces.
  std::size_t meshBytes = 0;
  // Seconds per iteration of each run of the raw reads, for the ratios.
  std::vector<double> rawRead, rawReadFresh, rawReadCopy;

  template <class Fill>
  MeshScene(const char* name, Fill&& fill) : path((Folder() / name).string()) {
    KGeometryInstance* instance = scene.CreateGeometryInstanceWithGeometryResourceArray(
        CreatorTypeGeometry, "Mesh", "", nullptr, nullptr);
    KGeometryResource& mesh = *scene.GetGeometryResource(instance->ResourceId);
    fill(mesh);
    scene.SaveAs(path);
    bytes = std::filesystem::file_size(path);
    meshBytes = mesh.Vertices.size() * sizeof(KVertex);
    for (const auto& surface : mesh.Surfaces) meshBytes += surface->Faces.size() * sizeof(KFace);
  }
};

MeshScene& Strip() {
  static MeshScene scene("mesh.omb",
                         [](KGeometryResource& mesh) { scenedocument::FillMesh(mesh, Triangles); });
  return scene;
}

MeshScene& Grid() {
  static MeshScene scene("grid.omb",
                         [](KGeometryResource& mesh) { FillGrid(mesh, GridColumns, GridRows); });
  return scene;
}

using Document = MeshScene& (*)();

// Seconds per iteration of each run of the raw write, for the ratio.
std::vector<double> rawWrite;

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
double Timed(benchmark::State& state, const MeshScene& document, Run&& run) {
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const auto stop = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(stop - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.bytes));
  return total / static_cast<double>(state.iterations());
}

void BM_RawWrite(benchmark::State& state) {
  const MeshScene& document = Strip();
  const std::string bytes(document.bytes, 'x');
  const std::string path = (Folder() / "raw.bin").string();
  rawWrite.push_back(Timed(state, document, [&] {
    KAtomicFile file(path);
    file.Write(bytes.data(), bytes.size());
    if (!file.Commit()) state.SkipWithError("raw write failed");
  }));
}

void BM_SaveDocument(benchmark::State& state) {
  MeshScene& s = Strip();
  const double seconds = Timed(state, s, [&] {
    if (!s.scene.SaveAs(s.path)) state.SkipWithError("save failed");
  });
  Ratio(state, "vs_raw", seconds, rawWrite);
}

void BM_RawRead(benchmark::State& state, Document document) {
  MeshScene& d = document();
  d.rawRead.push_back(Timed(state, d, [&] {
    std::string bytes;
    if (!ReadRegularFile(d.path, bytes, "")) state.SkipWithError("raw read failed");
    benchmark::DoNotOptimize(bytes.data());
  }));
}

void BM_RawReadFresh(benchmark::State& state, Document document) {
  MeshScene& d = document();
  d.rawReadFresh.push_back(Timed(state, d, [&] {
    std::unique_ptr<char[]> bytes;
    if (ReadFresh(d.path, bytes) == 0) state.SkipWithError("raw read failed");
    benchmark::DoNotOptimize(bytes.get());
  }));
}

void BM_RawReadCopy(benchmark::State& state, Document document) {
  MeshScene& d = document();
  const std::size_t meshBytes = d.meshBytes;
  d.rawReadCopy.push_back(Timed(state, d, [&] {
    std::unique_ptr<char[]> bytes;
    const std::size_t size = ReadFresh(d.path, bytes);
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

void BM_LoadDocument(benchmark::State& state, Document document) {
  const MeshScene& d = document();
  const double seconds = Timed(state, d, [&] {
    KScene loaded(nullptr);
    if (!loaded.Load(d.path)) state.SkipWithError("load failed");
  });
  Ratio(state, "vs_raw", seconds, d.rawRead);
  Ratio(state, "vs_fresh", seconds, d.rawReadFresh);
  Ratio(state, "vs_copy", seconds, d.rawReadCopy);
}

}  // namespace

BENCHMARK(BM_RawWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(bench::MinTime<1000>);
BENCHMARK(BM_SaveDocument)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Apply(bench::MinTime<1000>);
// Each document's raw reads before its load, whose ratios take their
// medians.
#define DOCUMENT_BENCHMARKS(document)                    \
  BENCHMARK_CAPTURE(BM_RawRead, document, document)      \
      ->Unit(benchmark::kMillisecond)                    \
      ->UseManualTime()                                  \
      ->Apply(bench::MinTime<1000>);                     \
  BENCHMARK_CAPTURE(BM_RawReadFresh, document, document) \
      ->Unit(benchmark::kMillisecond)                    \
      ->UseManualTime()                                  \
      ->Apply(bench::MinTime<1000>);                     \
  BENCHMARK_CAPTURE(BM_RawReadCopy, document, document)  \
      ->Unit(benchmark::kMillisecond)                    \
      ->UseManualTime()                                  \
      ->Apply(bench::MinTime<1000>);                     \
  BENCHMARK_CAPTURE(BM_LoadDocument, document, document) \
      ->Unit(benchmark::kMillisecond)                    \
      ->UseManualTime()                                  \
      ->Apply(bench::MinTime<1000>)
DOCUMENT_BENCHMARKS(Strip);
DOCUMENT_BENCHMARKS(Grid);
