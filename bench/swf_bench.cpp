// Loading a movie down to its bytecode records, serialising it back, and
// preparing it. The loading of a movie that carries a 1 MiB scene is timed
// beside what it cannot beat, zlib's uncompress of the movie plus one copy
// of the scene, and the ratio of the two is printed at the end.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/benchruns.h"
#include "bench/support/ratioreporter.h"
#include "core/klog.h"
#include "obfuscator/kswfobfuscator.h"
#include "obfuscator/largemovie.h"
#include "runtime/ktemplatemovie.h"
#include "swf/kswf.h"

namespace {

// The name is appended to the fixture folder under the source tree. A file that cannot be opened
// gives an empty vector rather than an error.
std::vector<std::uint8_t> Fixture(const std::string& name) {
  std::ifstream in(std::string(OMBRISK_SOURCE_DIR) + "/tests/swf/fixtures/" + name,
                   std::ios::binary);
  // Stream buffer iterators hand over raw bytes; formatted reading would skip bytes that look like
  // white space.
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>());
}

constexpr std::uint32_t SceneSize = 1u << 20;

// The template movie with a scene of 1 MiB that does not compress (as the
// compressed scene stream of a publish does not), saved compressed.
const std::vector<std::uint8_t>& MovieWithScene() {
  // Built once, on the first call. Both callers take the reference before their timed loop, so
  // neither measures the building, and both work on identical bytes.
  static std::vector<std::uint8_t> file = [] {
    std::vector<std::uint8_t> scene(SceneSize);
    std::uint32_t seed = 12345;
    for (std::uint8_t& b : scene) {
      seed = seed * 1103515245u + 12345u;
      // The low bits of this generator repeat quickly (the lowest byte every 256 steps) and would
      // compress well, so the byte is taken from bits 16 to 23. The fixed seed keeps the scene the
      // same in every run.
      b = static_cast<std::uint8_t>(seed >> 16);
    }
    std::span<const std::uint8_t> bytes = GetTemplateMovie();
    KSWF movie;
    movie.LoadFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    movie.SetBinaryData(1, SceneSize, scene.data());
    std::vector<std::uint8_t> body;
    movie.BuildBody(body);
    // packedSize goes in as the room available, the worst case for this body, and comes back from
    // compress as the size really written. The resize then cuts off the unused tail.
    uLongf packedSize = compressBound(static_cast<uLong>(body.size()));
    std::vector<std::uint8_t> out(8 + packedSize);
    compress(out.data() + 8, &packedSize, body.data(), static_cast<uLong>(body.size()));
    out.resize(8 + packedSize);
    // The header's length counts the uncompressed body plus the 8 header bytes, lowest byte first:
    // 0x00101208 is stored as 08 12 10 00.
    std::uint32_t length = static_cast<std::uint32_t>(body.size() + 8);
    std::memcpy(out.data(), "CWS", 3);
    out[3] = movie.GetVersion();
    for (int i = 0; i < 4; i++) {
      out[4 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    }
    return out;
  }();
  return file;
}

void BM_Load(benchmark::State& state, const char* name) {
  std::vector<std::uint8_t> file = Fixture(name);
  for (auto _ : state) {
    KSWF movie;
    benchmark::DoNotOptimize(
        movie.LoadFromMemory(file.data(), static_cast<std::uint32_t>(file.size())));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(file.size()));
}

void BM_BuildBody(benchmark::State& state, const char* name) {
  std::vector<std::uint8_t> file = Fixture(name);
  KSWF movie;
  // Checked once before the timing, so that BuildBody is not measured on a movie that failed to
  // load.
  if (!movie.LoadFromMemory(file.data(), static_cast<std::uint32_t>(file.size()))) {
    state.SkipWithError("the fixture does not load");
    return;
  }
  // Kept outside the loop because its size after the last build gives the bytes per iteration.
  std::vector<std::uint8_t> body;
  for (auto _ : state) {
    benchmark::DoNotOptimize(movie.BuildBody(body));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(body.size()));
}

void BM_LoadMovieWithScene(benchmark::State& state) {
  const std::vector<std::uint8_t>& file = MovieWithScene();
  for (auto _ : state) {
    KSWF movie;
    benchmark::DoNotOptimize(
        movie.LoadFromMemory(file.data(), static_cast<std::uint32_t>(file.size())));
  }
}

// What a load of that movie cannot do with less: inflate it and copy the
// scene out of it once.
void BM_UncompressAndCopy(benchmark::State& state) {
  const std::vector<std::uint8_t>& file = MovieWithScene();
  // Only the top byte needs the cast: shifted by 24 as an int, a value of 128 or more would reach
  // the sign bit.
  std::uint32_t length = file[4] | file[5] << 8 | file[6] << 16 | std::uint32_t(file[7]) << 24;
  for (auto _ : state) {
    // The memory is left uninitialised, since clearing it first would add work that the lower
    // bound must not contain.
    auto body = std::make_unique_for_overwrite<std::uint8_t[]>(length - 8);
    uLongf size = length - 8;
    uncompress(body.get(), &size, file.data() + 8, static_cast<uLong>(file.size() - 8));
    auto scene = std::make_unique_for_overwrite<std::uint8_t[]>(SceneSize);
    // Copies the last SceneSize bytes of the body. Only the amount matters for the cost, and the
    // body is longer than the scene it contains.
    std::memcpy(scene.get(), body.get() + (size - SceneSize), SceneSize);
    benchmark::DoNotOptimize(scene.get());
    benchmark::DoNotOptimize(body.get());
  }
}

void BM_PrepareTemplate(benchmark::State& state) {
  std::span<const std::uint8_t> bytes = GetTemplateMovie();
  for (auto _ : state) {
    // A new movie each time, so every Prepare starts from freshly loaded bytes; the load is part
    // of the measured time.
    KSWF movie(std::make_unique<KSWFObfuscator>());
    movie.LoadFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    benchmark::DoNotOptimize(movie.Prepare());
  }
}

// 64 MiB of bytecode: 50,000 classes in deep chains over interfaces.
void BM_LoadAndPrepareLargeMovie(benchmark::State& state) {
  // Static, so repeated calls of this function generate the movie only once.
  static const abctest::Bytes file = abctest::LargeMovie();
  for (auto _ : state) {
    KSWF movie(std::make_unique<KSWFObfuscator>());
    if (!movie.LoadFromMemory(file.data(), static_cast<std::uint32_t>(file.size())) ||
        !movie.Prepare()) {
      state.SkipWithError("the movie does not prepare");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(file.size()));
}

BENCHMARK_CAPTURE(BM_Load, shapes_cws, "shapes.swf");
BENCHMARK_CAPTURE(BM_Load, store_fws, "store.swf");
BENCHMARK_CAPTURE(BM_BuildBody, shapes, "shapes.swf");
BENCHMARK_CAPTURE(BM_BuildBody, store, "store.swf");
// main looks up the times of this benchmark and the next by these names, so a rename must be made
// there too.
BENCHMARK(BM_LoadMovieWithScene);
BENCHMARK(BM_UncompressAndCopy);
BENCHMARK(BM_PrepareTemplate);
BENCHMARK(BM_LoadAndPrepareLargeMovie)->Unit(benchmark::kMillisecond)->Apply(bench::Iterations<3>);

}  // namespace

int main(int argc, char** argv) {
  // /dev/null is not a folder, so no log file can be created under this path.
  SetLogFolder("/dev/null/none");
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double load = reporter.Time("BM_LoadMovieWithScene");
  const double floor = reporter.Time("BM_UncompressAndCopy");
  // Printed only when both times are positive, which also rules out a division by zero. With 3 ms
  // for the load and 2 ms for the floor it shows 1.50.
  if (load > 0 && floor > 0)
    std::printf("load of a movie with a 1 MiB scene / (uncompress + copy): %.2f\n", load / floor);
  benchmark::Shutdown();
  return 0;
}
