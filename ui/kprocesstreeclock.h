#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

// The processor time (kernel plus user, in 100-nanosecond units) of this
// process and of every process below it that still runs or ran while the
// clock watched it: the web engine's GPU, zygote and page processes are
// such children, and a preview's load is theirs as much as the editor's.
// The reading never goes back: a child that has ended keeps the time it was
// last seen with. Read from /proc; a process that cannot be read counts 0.
class KProcessTreeClock {
 public:
  explicit KProcessTreeClock(const std::string& procFolder = "/proc");

  std::uint64_t operator()();

  // The fields of one /proc/<pid>/stat line that the clock uses; false for
  // a line that does not hold them.
  struct StatFields {
    pid_t parent = 0;
    std::uint64_t ticks = 0;  // utime + stime, in clock ticks
    std::uint64_t start = 0;  // start time since boot, in clock ticks
  };
  static bool ParseStat(const std::string& line, StatFields& fields);

 private:
  std::string proc_;
  // The last time seen of each descendant, by pid and start time (a pid
  // taken again by a new process is another process).
  std::map<std::pair<pid_t, std::uint64_t>, std::uint64_t> children_;
};
