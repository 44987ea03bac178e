#pragma once

// What a processor meter may read for an interval, from the process's own
// processor time and the wall time taken around its two samples: on a busy
// machine the process gets less of a processor than it asks for, and a
// meter that reads right reads less. The marks are taken just before and
// just after each of the meter's samples; the meter's interval lies between
// the inner and the outer marks.

#include <time.h>

#include <algorithm>
#include <cmath>

class ProcessorShare {
 public:
  // The wall time and the process's processor time, in milliseconds.
  struct Mark {
    double wallMs = 0;
    double processorMs = 0;
  };
  static Mark Now() {
    timespec wall{};
    timespec processor{};
    ::clock_gettime(CLOCK_MONOTONIC, &wall);
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &processor);
    return {Ms(wall), Ms(processor)};
  }

  // The meter's first sample was taken between firstBefore and firstAfter,
  // its second between secondBefore and secondAfter.
  ProcessorShare(Mark firstBefore, Mark firstAfter, Mark secondBefore, Mark secondAfter)
      : innerWall_(secondBefore.wallMs - firstAfter.wallMs),
        outerWall_(secondAfter.wallMs - firstBefore.wallMs),
        innerProcessor_(secondBefore.processorMs - firstAfter.processorMs),
        outerProcessor_(secondAfter.processorMs - firstBefore.processorMs) {}

  // The least and the most a meter in whole percent of the processors'
  // capacity can read: a millisecond either way for its clocks' steps, and
  // a scheduler tick for the time of threads still running when it asks.
  int Lowest(unsigned processors) const {
    const double processor = std::max(0.0, innerProcessor_ - kSlackMs);
    return static_cast<int>(std::floor(processor * 100 / ((outerWall_ + 1) * processors)));
  }
  int Highest(unsigned processors) const {
    const double wall = std::max(1.0, innerWall_ - 1);
    return static_cast<int>(std::floor((outerProcessor_ + kSlackMs) * 100 / (wall * processors)));
  }
  double WallMs() const { return outerWall_; }
  double ProcessorMs() const { return innerProcessor_; }

 private:
  static constexpr double kSlackMs = 5;
  static double Ms(const timespec& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
  }

  double innerWall_;
  double outerWall_;
  double innerProcessor_;
  double outerProcessor_;
};
