#include "core/kmemoryroom.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// The number after "<key>" in a /proc file of "key: value kB" lines, in
// bytes; -1 when the line is missing.
std::int64_t KilobyteField(const char* path, const char* key) {
  std::ifstream in(path);
  std::string line;
  const std::size_t keyLength = std::strlen(key);
  while (std::getline(in, line)) {
    if (line.compare(0, keyLength, key) != 0) continue;
    long long kilobytes = 0;
    if (std::sscanf(line.c_str() + keyLength, "%lld", &kilobytes) != 1 || kilobytes < 0) return -1;
    return static_cast<std::int64_t>(kilobytes) * 1024;
  }
  return -1;
}

// A file holding one number of bytes ("max" for none); -1 when unreadable
// or unbounded.
std::int64_t ByteFile(const std::string& path) {
  std::ifstream in(path);
  std::string text;
  if (!(in >> text) || text == "max") return -1;
  long long bytes = -1;
  if (std::sscanf(text.c_str(), "%lld", &bytes) != 1 || bytes < 0) return -1;
  return static_cast<std::int64_t>(bytes);
}

// What a limit leaves beyond what is in use; -1 for no limit.
std::int64_t Left(std::int64_t limit, std::int64_t used) {
  // A limit beyond 2^60 bytes is no limit (cgroup v1 writes one near 2^63).
  if (limit < 0 || limit > (std::int64_t{1} << 60)) return -1;
  return std::max<std::int64_t>(0, limit - std::max<std::int64_t>(used, 0));
}

std::int64_t Least(std::int64_t a, std::int64_t b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}

std::int64_t RlimitLeft(int resource, std::int64_t used) {
  rlimit limit{};
  if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return -1;
  return Left(static_cast<std::int64_t>(std::min<rlim_t>(limit.rlim_cur, INT64_MAX)), used);
}

}  // namespace

std::int64_t KMemoryRoom::SystemAvailable() {
  return KilobyteField("/proc/meminfo", "MemAvailable:");
}

std::int64_t KMemoryRoom::ProcessLimitRoom() {
  return Least(RlimitLeft(RLIMIT_AS, KilobyteField("/proc/self/status", "VmSize:")),
               RlimitLeft(RLIMIT_DATA, KilobyteField("/proc/self/status", "VmData:")));
}

std::int64_t KMemoryRoom::ControlGroupRoom() {
  // Version 2: the group's own files, named by the "0::" line; version 1:
  // the memory controller's files at the root of its mount.
  std::int64_t room = -1;
  std::ifstream groups("/proc/self/cgroup");
  std::string line;
  while (std::getline(groups, line)) {
    if (line.rfind("0::", 0) != 0) continue;
    const std::string folder = "/sys/fs/cgroup" + line.substr(3);
    room =
        Least(room, Left(ByteFile(folder + "/memory.max"), ByteFile(folder + "/memory.current")));
  }
  room = Least(
      room, Left(ByteFile("/sys/fs/cgroup/memory.max"), ByteFile("/sys/fs/cgroup/memory.current")));
  room = Least(room, Left(ByteFile("/sys/fs/cgroup/memory/memory.limit_in_bytes"),
                          ByteFile("/sys/fs/cgroup/memory/memory.usage_in_bytes")));
  return room;
}

std::int64_t KMemoryRoom::Available() {
  const std::int64_t room = Least(SystemAvailable(), Least(ProcessLimitRoom(), ControlGroupRoom()));
  return room < 0 ? Fallback : room;
}
