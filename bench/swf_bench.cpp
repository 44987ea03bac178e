// Loading a movie down to its bytecode records, and serialising it back.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/klog.h"
#include "swf/kswf.h"

namespace {

std::vector<std::uint8_t> Fixture(const std::string& name) {
  std::ifstream in(std::string(OMBRISK_SOURCE_DIR) + "/tests/swf/fixtures/" + name, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_Load(benchmark::State& state, const char* name) {
  std::vector<std::uint8_t> file = Fixture(name);
  for (auto _ : state) {
    KSWF movie;
    benchmark::DoNotOptimize(movie.LoadFromMemory(file.data(), static_cast<std::uint32_t>(file.size())));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file.size()));
}

void BM_BuildBody(benchmark::State& state, const char* name) {
  std::vector<std::uint8_t> file = Fixture(name);
  KSWF movie;
  if (!movie.LoadFromMemory(file.data(), static_cast<std::uint32_t>(file.size()))) {
    state.SkipWithError("the fixture does not load");
    return;
  }
  std::vector<std::uint8_t> body;
  for (auto _ : state) {
    benchmark::DoNotOptimize(movie.BuildBody(body));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(body.size()));
}

BENCHMARK_CAPTURE(BM_Load, shapes_cws, "shapes.swf");
BENCHMARK_CAPTURE(BM_Load, store_fws, "store.swf");
BENCHMARK_CAPTURE(BM_BuildBody, shapes, "shapes.swf");
BENCHMARK_CAPTURE(BM_BuildBody, store, "store.swf");

}  // namespace
