#pragma once

#include <cstdint>

// How much more memory this process may take: the least of what the system
// reports as available (MemAvailable), what the process's limits leave
// (address space and data segment, against what it holds now) and what its
// control group leaves. Read afresh at each call from /proc and /sys, which
// never block; a source that cannot be read sets no bound. A machine where
// none can be read gets the fallback.
class KMemoryRoom {
 public:
  static constexpr std::int64_t Fallback = std::int64_t{1} << 30;

  static std::int64_t Available();

  // The parts, for the log and the tests; -1 where the source sets no bound.
  static std::int64_t SystemAvailable();
  static std::int64_t ProcessLimitRoom();
  static std::int64_t ControlGroupRoom();
};
