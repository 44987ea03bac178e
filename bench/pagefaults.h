#pragma once

// The page faults of a benchmark's rounds, as a counter beside its time. On
// a virtual machine a fresh page can cost more than the work done in it, and
// that cost changes from one moment to the next: the count says how much of
// a time is memory first touched.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace bench {

inline long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Started before the rounds, Report after them.
class PageFaults {
 public:
  PageFaults() : start_(MinorFaults()) {}
  void Report(benchmark::State& state) const {
    state.counters["faults"] = benchmark::Counter(static_cast<double>(MinorFaults() - start_),
                                                  benchmark::Counter::kAvgIterations);
  }

 private:
  long start_;
};

}  // namespace bench
