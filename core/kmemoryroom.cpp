#include "core/kmemoryroom.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The start of a small system file (at most size - 1 bytes, ended by a
// zero), read without the stream library, which would take in the failures
// of the memory it asks for; false when it cannot be read.
bool ReadSmallFile(const char* path, char* text, std::size_t size) {
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  std::size_t got = 0;
  while (got + 1 < size) {
    const ssize_t n = ::read(fd, text + got, size - 1 - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  text[got] = '\0';
  return got > 0;
}

// The number after "<key>" in a /proc file of "key: value kB" lines, in
// bytes; -1 when the line is missing.
std::int64_t KilobyteField(const char* path, const char* key) {
  char text[8192];
  if (!ReadSmallFile(path, text, sizeof text)) return -1;
  const std::size_t keyLength = std::strlen(key);
  for (const char* line = text; line != nullptr && *line != '\0';) {
    if (std::strncmp(line, key, keyLength) == 0) {
      long long kilobytes = 0;
      if (std::sscanf(line + keyLength, "%lld", &kilobytes) != 1 || kilobytes < 0) return -1;
      return static_cast<std::int64_t>(kilobytes) * 1024;
    }
    line = std::strchr(line, '\n');
    if (line != nullptr) ++line;
  }
  return -1;
}

// A file holding one number of bytes ("max" for none); -1 when unreadable
// or unbounded.
std::int64_t ByteFile(const char* path) {
  char text[64];
  if (!ReadSmallFile(path, text, sizeof text) || std::strncmp(text, "max", 3) == 0) return -1;
  long long bytes = -1;
  if (std::sscanf(text, "%lld", &bytes) != 1 || bytes < 0) return -1;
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

// What the process's limit of the resource leaves beyond its use, the
// field of /proc/self/status; -1 for no limit. The file is read only under
// a limit.
std::int64_t RlimitLeft(int resource, const char* usedField) {
  rlimit limit{};
  if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return -1;
  return Left(static_cast<std::int64_t>(std::min<rlim_t>(limit.rlim_cur, INT64_MAX)),
              KilobyteField("/proc/self/status", usedField));
}

}  // namespace

std::int64_t KMemoryRoom::SystemAvailable() {
  return KilobyteField("/proc/meminfo", "MemAvailable:");
}

std::int64_t KMemoryRoom::ProcessLimitRoom() {
  return Least(RlimitLeft(RLIMIT_AS, "VmSize:"), RlimitLeft(RLIMIT_DATA, "VmData:"));
}

std::int64_t KMemoryRoom::ControlGroupRoom() {
  // Version 2: the group's own files, named by the "0::" line; version 1:
  // the memory controller's files at the root of its mount.
  std::int64_t room = -1;
  char groups[4096];
  if (ReadSmallFile("/proc/self/cgroup", groups, sizeof groups)) {
    for (const char* line = groups; line != nullptr && *line != '\0';) {
      const char* end = std::strchr(line, '\n');
      if (std::strncmp(line, "0::", 3) == 0) {
        const std::string folder =
            "/sys/fs/cgroup" +
            std::string(line + 3, end != nullptr ? end : line + std::strlen(line));
        room = Least(room, Left(ByteFile((folder + "/memory.max").c_str()),
                                ByteFile((folder + "/memory.current").c_str())));
      }
      line = end != nullptr ? end + 1 : nullptr;
    }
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
