#pragma once

#include <cstdint>
#include <string>

// How much more memory this process may take: the least of what the system
// reports as available (MemAvailable), what the process's limits leave
// (address space and data segment, against what it holds now) and what its
// control group leaves. Read afresh at each call from /proc and /sys, which
// never block; a source that cannot be read sets no bound. A machine where
// none can be read gets the fallback.
class KMemoryRoom {
 public:
  static constexpr std::int64_t Fallback = std::int64_t{1} << 30;

  // What bounds the room: the machine's memory, a limit of the process
  // (ulimit -v, ulimit -d) or its control group's; Unknown when no source
  // could be read.
  enum class Kind { Unknown, Machine, AddressSpace, DataSize, ControlGroup };
  struct Bound {
    Kind kind = Kind::Unknown;
    // What it leaves beyond what is in use (Fallback for Unknown).
    std::int64_t room = Fallback;
    // The limit itself (of a process or a control group); -1 for the
    // machine and Unknown.
    std::int64_t limit = -1;
  };

  static std::int64_t Available();
  // The source that leaves the least, read as Available reads it; of
  // sources that leave the same, a limit before the machine.
  static Bound Tightest();

  // Which way a size in words is rounded to its unit: to the nearest, up
  // (what a step takes) or down (what is left), so that a step refused for
  // want of room never reads as taking what is left, or less.
  enum class Rounding { Nearest, Up, Down };
  // A size in the user's words: "8.0 GiB" (tenths from 1 GiB, whole GiB
  // from 10), "293 MiB", "less than 1 MiB" (rounded up, "1 MiB"),
  // "nothing" for 0.
  static std::string SizeText(std::int64_t bytes, Rounding rounding = Rounding::Nearest);

  // The parts, for the log and the tests; -1 where the source sets no bound.
  static std::int64_t SystemAvailable();
  static std::int64_t ProcessLimitRoom();
  // The tighter of the process's own limits (address space, data size),
  // read as Tightest reads it; Unknown when neither is set.
  static Bound ProcessLimit();
  static std::int64_t ControlGroupRoom();
};
