#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

// How long a benchmark measures. The test run runs each benchmark program
// once with OMBRISK_BENCH_ONCE=1, which checks that every benchmark still
// runs: each then takes one iteration. Given as Apply's argument in place
// of MinTime and Iterations, whose own settings would outweigh the run's:
//
//   BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->Apply(bench::MinTime<3000>);
namespace bench {

inline bool OnceOver() {
  const char* value = std::getenv("OMBRISK_BENCH_ONCE");
  return value != nullptr && std::string(value) == "1";
}

// At least the milliseconds of measuring (a whole iteration more at most).
template <int Milliseconds>
void MinTime(benchmark::internal::Benchmark* benchmark) {
  if (OnceOver()) {
    benchmark->Iterations(1);
  } else {
    benchmark->MinTime(Milliseconds / 1000.0);
  }
}

// Exactly the count of iterations.
template <int Count>
void Iterations(benchmark::internal::Benchmark* benchmark) {
  benchmark->Iterations(OnceOver() ? 1 : Count);
}

}  // namespace bench
