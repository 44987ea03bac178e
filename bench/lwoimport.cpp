// Importing LightWave files: the largest files of the shared corpus (where
// it exists) and a synthetic LWO2 grid of 360k quads with a UV map, read by
// ours (the file read whole, its records, then filled geometry resources
// through the benchmarks' builder without a scene) beside Debian's assimp in the same run
// (ReadFile without post-processing, which also builds its meshes; and, as
// the same work as ours where polygons are concerned, with its own
// triangulation step). After the table, the ratio of each file (ours over
// assimp, real time, the median of repetitions where there are any) and
// their geometric mean, over the files that assimp reads: a file it cannot
// read is timed, but its time is that of a refusal.
// assimp is linked into this benchmark only, never into the program.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/assimpreference.h"
#include "bench/importbuilder.h"
#include "bench/support/ratioreporter.h"
#include "core/klog.h"
#include "core/klogrepeats.h"
#include "import/kimportlwo.h"
#include "tests/support/gridlwo.h"

namespace {

const std::string Corpus = std::string(OMBRISK_CORPUS_DIR) + "/lwo/";

// A file removed when the program ends.
struct ScratchFile {
  std::string path;
  ~ScratchFile() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
};

// The synthetic file written to the temporary folder; its path.
std::string WrittenGrid() {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("lwo_grid_" + std::to_string(::getpid()) + ".lwo"))
          .string();
  std::ofstream(path, std::ios::binary) << GridLwo(601);
  return path;
}

// The synthetic file on disk, so that both readers read a file.
const std::string& GridFile() {
  static const ScratchFile file{WrittenGrid()};
  return file.path;
}

bool Present(benchmark::State& state, const std::string& file) {
  if (std::filesystem::is_regular_file(file)) return true;
  state.SkipWithError("no file");
  return false;
}

void Ours(benchmark::State& state, const std::string& file) {
  bench::ImportRounds(state, file, [] { return KImportLWO(); });
}

// The records alone: the file read whole and its chunks, polygons
// triangulated, nothing built.
void OursRecords(benchmark::State& state, const std::string& file) {
  SetLogFolder("/dev/null/none");
  if (!Present(state, file)) return;
  const bench::PageFaults faults;
  for (auto _ : state) {
    KLogRepeats repeats;
    KImportLWO reader;
    if (!reader.Read(file)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(reader.Layers().size());
  }
  faults.Report(state);
}

#if OMBRISK_REFERENCE_ASSIMP
void Assimp(benchmark::State& state, const std::string& file) { bench::AssimpRead(state, file); }
void AssimpTriangulated(benchmark::State& state, const std::string& file) {
  bench::AssimpReadWith(state, file, aiProcess_Triangulate);
}
#endif

void OursGrid(benchmark::State& state) { Ours(state, GridFile()); }
void OursRecordsGrid(benchmark::State& state) { OursRecords(state, GridFile()); }
#if OMBRISK_REFERENCE_ASSIMP
void AssimpGrid(benchmark::State& state) { Assimp(state, GridFile()); }
void AssimpTriangulatedGrid(benchmark::State& state) { AssimpTriangulated(state, GridFile()); }
#endif
// Each file by ours and then by assimp, so that the two of a ratio run
// close together.
#if OMBRISK_REFERENCE_ASSIMP
#define OMBRISK_BOTH(name, file)                                                 \
  BENCHMARK_CAPTURE(Ours, name, Corpus + file)->Unit(benchmark::kMillisecond);   \
  BENCHMARK_CAPTURE(Assimp, name, Corpus + file)->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(AssimpTriangulated, name, Corpus + file)->Unit(benchmark::kMillisecond)
#else
#define OMBRISK_BOTH(name, file) \
  BENCHMARK_CAPTURE(Ours, name, Corpus + file)->Unit(benchmark::kMillisecond)
#endif
OMBRISK_BOTH(ngon3, "ngon3.lwo");
OMBRISK_BOTH(box4_uv_layers, "box4-uv-layers.lwo");
OMBRISK_BOTH(teddy, "Teddy.lwo");
BENCHMARK(OursGrid)->Unit(benchmark::kMillisecond);
#if OMBRISK_REFERENCE_ASSIMP
BENCHMARK(AssimpGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(AssimpTriangulatedGrid)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK_CAPTURE(OursRecords, ngon3, Corpus + "ngon3.lwo")->Unit(benchmark::kMillisecond);
BENCHMARK(OursRecordsGrid)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
#if OMBRISK_REFERENCE_ASSIMP
  struct Row {
    const char* name;
    std::string file;
  };
  const Row rows[] = {{"/ngon3", Corpus + "ngon3.lwo"},
                      {"/box4_uv_layers", Corpus + "box4-uv-layers.lwo"},
                      {"/teddy", Corpus + "Teddy.lwo"},
                      {"Grid", GridFile()}};
  for (const char* reference : {"Assimp", "AssimpTriangulated"}) {
    double logs = 0;
    int count = 0;
    for (const Row& row : rows) {
      const double ours = reporter.Time(std::string("Ours") + row.name);
      const double assimp = reporter.Time(reference + std::string(row.name));
      if (ours <= 0 || assimp <= 0) continue;
      const char* name = row.name[0] == '/' ? row.name + 1 : "grid";
      if (!bench::AssimpReads(row.file)) {
        std::printf("%-16s ours/%s %.2fx, left out: assimp cannot read it\n", name, reference,
                    ours / assimp);
        continue;
      }
      std::printf("%-16s ours/%s %.2fx\n", name, reference, ours / assimp);
      logs += std::log(ours / assimp);
      ++count;
    }
    if (count > 0)
      std::printf("lwo: geometric mean of %d files against %s %.2fx\n", count, reference,
                  std::exp(logs / count));
  }
#endif
  benchmark::Shutdown();
  return 0;
}
