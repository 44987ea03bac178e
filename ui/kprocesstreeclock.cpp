/*
 * Sums the processor time of this process and its descendants in units of 100 ns. Each call reads
 * the stat files under the proc folder, finds the descendants by their parent ids and keeps the
 * highest time seen of each in children_, so that a child which has ended still counts in later
 * totals.
 */
#include "ui/kprocesstreeclock.h"

#include <sys/resource.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace {

std::uint64_t OwnTime() {
  rusage usage{};
  if (::getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  // 1 s and 500000 us give 10000000 + 5000000 = 15000000 units.
  auto units = [](const timeval& t) {
    return static_cast<std::uint64_t>(t.tv_sec) * 10000000u +
           static_cast<std::uint64_t>(t.tv_usec) * 10u;
  };
  return units(usage.ru_stime) + units(usage.ru_utime);
}

// True only when the whole text is a number, which also sorts the process folders from the other
// names: "12" passes, "12a" and "self" do not.
bool ToNumber(const std::string& text, std::uint64_t& value) {
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && at == end;
}

}  // namespace

KProcessTreeClock::KProcessTreeClock(const std::string& procFolder) : proc_(procFolder) {}

bool KProcessTreeClock::ParseStat(const std::string& line, StatFields& fields) {
  // "pid (name) state ppid ...": the name may hold spaces and parentheses,
  // so the fields are counted from the last ')'.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream rest(line.substr(close + 1));
  std::vector<std::string> words;
  for (std::string word; rest >> word && words.size() < 20;) words.push_back(word);
  // Field 3 (state) is words[0]; ppid 4, utime 14, stime 15, starttime 22.
  if (words.size() < 20) return false;
  std::uint64_t parent = 0, user = 0, system = 0, start = 0;
  if (!ToNumber(words[1], parent) || !ToNumber(words[11], user) || !ToNumber(words[12], system) ||
      !ToNumber(words[19], start)) {
    return false;
  }
  fields.parent = static_cast<pid_t>(parent);
  fields.ticks = user + system;
  fields.start = start;
  return true;
}

std::uint64_t KProcessTreeClock::operator()() {
  struct Process {
    pid_t pid;
    StatFields stat;
  };
  std::vector<Process> processes;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(proc_, error)) {
    const std::string name = entry.path().filename().string();
    std::uint64_t pid = 0;
    if (!ToNumber(name, pid)) continue;
    std::ifstream file(entry.path() / "stat");
    std::string line;
    Process process{static_cast<pid_t>(pid), {}};
    // A process may end between the listing and the reading; it is then left out.
    if (std::getline(file, line) && ParseStat(line, process.stat)) processes.push_back(process);
  }
  // The descendants of this process, found level by level.
  std::set<pid_t> tree{::getpid()};
  // A child may be listed before its parent, so the passes repeat until one adds nothing.
  for (bool grew = true; grew;) {
    grew = false;
    for (const Process& p : processes) {
      if (tree.count(p.stat.parent) != 0 && tree.insert(p.pid).second) grew = true;
    }
  }
  const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
  for (const Process& p : processes) {
    // This process is counted by OwnTime; its stat entry would count it twice.
    if (p.pid == ::getpid() || tree.count(p.pid) == 0 || ticksPerSecond <= 0) continue;
    // The start time is part of the key, so a reused pid gets an entry of its own.
    std::uint64_t& seen = children_[{p.pid, p.stat.start}];
    const std::uint64_t time =
        p.stat.ticks * (10000000u / static_cast<std::uint64_t>(ticksPerSecond));
    if (time > seen) seen = time;
  }
  std::uint64_t total = OwnTime();
  for (const auto& [id, time] : children_) total += time;
  return total;
}
