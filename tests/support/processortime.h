#pragma once

// The processor time the test process has used, in seconds: what a bound
// on the work an operation does measures, whatever else the machine runs
// beside the test (wall-clock time grows with the machine's load; the
// processor time an operation takes does not).

#include <time.h>

inline double ProcessorSeconds() {
  timespec processor{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &processor);
  return static_cast<double>(processor.tv_sec) + static_cast<double>(processor.tv_nsec) / 1e9;
}
