// Reading DirectX files into records: the largest text and binary files of
// the shared corpus (where it exists), a synthetic text mesh of 200k
// triangles written with exponents, and the largest polygon a mesh may hold
// (a comb of 4096 corners, the triangulation's hard case).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/klog.h"
#include "import/kimportx.h"

namespace {

std::string Load(const char* name) {
  std::ifstream in(std::string("/work/shared/corpus/x/") + name, std::ios::binary);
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

}  // namespace

BENCHMARK(BM_CorpusText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorpusBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyntheticText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargestPolygon)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
