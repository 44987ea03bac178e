// Reading DirectX files into records: the largest text and binary files of
// the shared corpus (where it exists), a synthetic text mesh of 200k
// triangles written with exponents, and the largest polygon a mesh may hold
// (a comb of 4096 corners, the triangulation's hard case).
//
// Whole imports of the largest corpus files (the file read, its records,
// then filled resources through a builder without a scene) beside Debian's
// assimp in the same run (ReadFile without post-processing, which also
// builds its meshes). assimp is linked into this benchmark only, never into
// the program.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/assimpreference.h"
#include "bench/importbuilder.h"
#include "core/klog.h"
#include "import/kimportx.h"
#include "primitives/kgeometryresourcebasecreator.h"

namespace {

const std::string Corpus = std::string(OMBRISK_CORPUS_DIR) + "/x/";

std::string Load(const char* name) {
  std::ifstream in(Corpus + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void ReadFile(benchmark::State& state, const std::string& file) {
  SetLogFolder("/dev/null/none");
  if (file.empty()) {
    state.SkipWithError("no corpus");
    return;
  }
  for (auto _ : state) {
    KImportX reader;
    if (!reader.ReadBuffer(file.data(), file.size())) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(reader.Meshes().size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}

void BM_CorpusText(benchmark::State& state) {
  static const std::string file = Load("knot.x");
  ReadFile(state, file);
}
void BM_CorpusBinary(benchmark::State& state) {
  static const std::string file = Load("OcclusionBox.x");
  ReadFile(state, file);
}

void BM_SyntheticText(benchmark::State& state) {
  static const std::string file = [] {
    constexpr int Side = 317;  // about 200k triangles
    std::string text = "xof 0303txt 0032\nMesh grid {\n" + std::to_string(Side * Side) + ";\n";
    char number[64];
    for (int y = 0; y < Side; ++y)
      for (int x = 0; x < Side; ++x) {
        std::snprintf(number, sizeof number, "%g;%g;%g;%s\n", x * 0.01, y * 0.01,
                      std::sin(x * 0.1) * 1e-3, (x == Side - 1 && y == Side - 1) ? ";" : ",");
        text += number;
      }
    const int quads = (Side - 1) * (Side - 1);
    text += std::to_string(quads * 2) + ";\n";
    for (int y = 0; y + 1 < Side; ++y)
      for (int x = 0; x + 1 < Side; ++x) {
        const int a = y * Side + x;
        const bool last = x == Side - 2 && y == Side - 2;
        std::snprintf(number, sizeof number, "3;%d,%d,%d;,\n3;%d,%d,%d;%s\n", a, a + 1,
                      a + Side + 1, a, a + Side + 1, a + Side, last ? ";" : ",");
        text += number;
      }
    return text + "}\n";
  }();
  ReadFile(state, file);
}

void BM_LargestPolygon(benchmark::State& state) {
  static const std::string file = [] {
    const int n = static_cast<int>(KImportXMesh::MaxPolygonPoints);
    std::string text = "xof 0303txt 0032\nMesh { " + std::to_string(n) + ";\n";
    // A comb: teeth along x, every corner but the base reflex or spiky.
    const int teeth = (n - 2) / 2;
    char number[64];
    for (int i = 0; i < teeth; ++i) {
      std::snprintf(number, sizeof number, "%d;%d;0;,%d;0.5;0;,", i, (i % 2) ? 10 : 7, i);
      text += number;
    }
    text += std::to_string(teeth) + ";-1;0;,0;-1;0;;\n1; " + std::to_string(n) + ";";
    for (int i = n - 1; i >= 0; --i) text += std::to_string(i) + (i > 0 ? "," : ";;");
    return text + " }\n";
  }();
  ReadFile(state, file);
}

void Import(benchmark::State& state, const std::string& file) {
  // A new reader each round.
  bench::ImportRounds(state, file, [] { return KImportX(); });
}

#if OMBRISK_REFERENCE_ASSIMP
void Reference(benchmark::State& state, const std::string& file) { bench::AssimpRead(state, file); }
#endif

}  // namespace

// The largest models of the corpus that the reader takes: text (tiny, knot,
// Canyon, bigship1) and binary (OcclusionBox).
#define OMBRISK_X_IMPORTS(bench)                                                        \
  BENCHMARK_CAPTURE(bench, tiny, Corpus + "tiny.x")->Unit(benchmark::kMillisecond);     \
  BENCHMARK_CAPTURE(bench, knot, Corpus + "knot.x")->Unit(benchmark::kMillisecond);     \
  BENCHMARK_CAPTURE(bench, occlusion_box, Corpus + "OcclusionBox.x")                    \
      ->Unit(benchmark::kMillisecond);                                                  \
  BENCHMARK_CAPTURE(bench, canyon, Corpus + "Canyon.x")->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(bench, bigship1, Corpus + "bigship1.x")->Unit(benchmark::kMillisecond)
OMBRISK_X_IMPORTS(Import);
#if OMBRISK_REFERENCE_ASSIMP
OMBRISK_X_IMPORTS(Reference);
#endif

BENCHMARK(BM_CorpusText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorpusBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyntheticText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargestPolygon)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
