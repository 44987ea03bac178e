// Saving and loading a scene document of one mesh of a million triangles,
// beside writing and reading the same bytes raw.
//
// Save (BM_SaveRounds): the Save command's whole write, KScene::SaveAs (the
// document made from the scene into a temporary file beside the last one,
// synced, renamed over it and the folder synced), beside the document's own
// bytes written raw into a file with plain system calls (opened truncated,
// written, closed), once without and once with an fsync before the close.
// The three run in turn in every round, their order turned from one round to
// the next, and each round gives the ratios of its own save to its own raw
// writes; the counters are the medians over the rounds of the three times
// (save_ms, raw_ms, raw_sync_ms) and of the two ratios (vs_raw, vs_sync),
// with the lowest and highest ratio of a round (_lo, _hi), and the ratio of
// the synced raw write to the plain one (sync_vs_raw): what the fsync alone
// costs, the least any save that syncs pays beside the plain write. Pin it
// to one core for figures (taskset -c N).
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

// The documents' folder, of this run alone (other runs on the machine keep
// theirs), removed at the end.
std::filesystem::path Folder() {
  static const struct Own {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("scene_document_bench-" + std::to_string(::getpid()));
    Own() { std::filesystem::create_directories(path); }
    ~Own() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } folder;
  return folder.path;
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

// The document's bytes written raw at path: opened truncated, written
// whole, synced when asked, closed. False when any step fails.
bool WriteRaw(const std::string& path, const std::string& bytes, bool sync) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ::ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  const bool synced = !sync || ::fsync(fd) == 0;
  return ::close(fd) == 0 && synced && done == bytes.size();
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The lowest, the median and the highest of the runs.
void Spread(benchmark::State& state, const std::string& name, std::vector<double> runs) {
  if (runs.empty()) return;
  std::sort(runs.begin(), runs.end());
  state.counters[name] = Median(runs);
  state.counters[name + "_lo"] = runs.front();
  state.counters[name + "_hi"] = runs.back();
}

void BM_SaveRounds(benchmark::State& state, Document document) {
  MeshScene& d = document();
  std::string bytes;
  if (!ReadRegularFile(d.path, bytes, "")) {
    state.SkipWithError("the document cannot be read");
    return;
  }
  const std::string raw = (Folder() / "raw.bin").string();
  std::vector<double> save, plain, synced, vsRaw, vsSync, syncVsRaw;
  std::size_t round = 0;
  for (auto _ : state) {
    double times[3] = {};
    // Save, raw, raw with fsync; the next round the other way round.
    for (int step = 0; step < 3; ++step) {
      const int which = round % 2 == 0 ? step : 2 - step;
      const auto start = std::chrono::steady_clock::now();
      const bool done = which == 0 ? d.scene.SaveAs(d.path) : WriteRaw(raw, bytes, which == 2);
      times[which] = Seconds(start);
      if (!done) state.SkipWithError(which == 0 ? "save failed" : "raw write failed");
    }
    state.SetIterationTime(times[0]);
    // The first round writes the raw file anew and meets caches as the
    // setting-up left them: not in the figures, where there are others.
    if (round++ == 0 && state.max_iterations > 1) continue;
    save.push_back(times[0] * 1e3);
    plain.push_back(times[1] * 1e3);
    synced.push_back(times[2] * 1e3);
    vsRaw.push_back(times[0] / times[1]);
    vsSync.push_back(times[0] / times[2]);
    syncVsRaw.push_back(times[2] / times[1]);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.bytes));
  state.counters["save_ms"] = Median(save);
  state.counters["raw_ms"] = Median(plain);
  state.counters["raw_sync_ms"] = Median(synced);
  Spread(state, "vs_raw", vsRaw);
  Spread(state, "vs_sync", vsSync);
  state.counters["sync_vs_raw"] = Median(syncVsRaw);
  std::filesystem::remove(raw);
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

// Rounds of three writes, a tenth of a second or so each.
BENCHMARK_CAPTURE(BM_SaveRounds, Strip, Strip)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Apply(bench::Iterations<21>);
BENCHMARK_CAPTURE(BM_SaveRounds, Grid, Grid)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Apply(bench::Iterations<21>);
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
