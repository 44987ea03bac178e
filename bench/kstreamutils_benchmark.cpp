// Reading a record of names and numbers from a scene file on disk, as the
// scene reader does, and from memory.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/kstreamutils.h"

namespace {

constexpr int kFields = 10000;

std::string Record() {
  std::ostringstream out(std::ios::binary);
  int counter = 0;
  for (int i = 0; i < kFields; ++i) {
    KStreamUtils::Save(out, counter, std::string("Box") + std::to_string(i), "save");
    KStreamUtils::Save(out, counter, i, "save");
  }
  return out.str();
}

void ReadAll(std::istream& in) {
  int counter = 0;
  std::string name;
  int value = 0;
  for (int i = 0; i < kFields; ++i) {
    KStreamUtils::Load(in, counter, name, "load");
    KStreamUtils::Load(in, counter, value, "load");
  }
  benchmark::DoNotOptimize(counter);
}

void BM_LoadStringsFromFile(benchmark::State& state) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("kstreamutils_bench_" + std::to_string(::getpid()));
  std::ofstream(path, std::ios::binary) << Record();
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    ReadAll(in);
  }
  state.SetItemsProcessed(state.iterations() * kFields);
  std::filesystem::remove(path);
}
BENCHMARK(BM_LoadStringsFromFile);

void BM_LoadStringsFromMemory(benchmark::State& state) {
  const std::string record = Record();
  for (auto _ : state) {
    std::istringstream in(record, std::ios::binary);
    ReadAll(in);
  }
  state.SetItemsProcessed(state.iterations() * kFields);
}
BENCHMARK(BM_LoadStringsFromMemory);

}  // namespace
