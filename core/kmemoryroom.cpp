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

// The process's limit of the resource, the field of /proc/self/status
// that counts its use and what the limit leaves beyond it; room -1 for no
// limit. The file is read only under a limit.
KMemoryRoom::Bound RlimitBound(int resource, const char* usedField, KMemoryRoom::Kind kind) {
  KMemoryRoom::Bound bound{kind, -1, -1};
  rlimit limit{};
  if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return bound;
  bound.limit = static_cast<std::int64_t>(std::min<rlim_t>(limit.rlim_cur, INT64_MAX));
  bound.room = Left(bound.limit, KilobyteField("/proc/self/status", usedField));
  return bound;
}

// The one of a and b that leaves less (a on a tie); a source without a
// bound gives way to the other.
KMemoryRoom::Bound Tighter(const KMemoryRoom::Bound& a, const KMemoryRoom::Bound& b) {
  if (a.room < 0) return b;
  if (b.room < 0) return a;
  return b.room < a.room ? b : a;
}

// A control group's limit and use: a bound whose room is -1 when either
// cannot be read or the limit is none.
KMemoryRoom::Bound GroupBound(const std::string& limitFile, const std::string& usedFile) {
  const std::int64_t limit = ByteFile(limitFile.c_str());
  const std::int64_t room = Left(limit, ByteFile(usedFile.c_str()));
  return {KMemoryRoom::Kind::ControlGroup, room, room < 0 ? -1 : limit};
}

KMemoryRoom::Bound ControlGroupBound() {
  // Version 2: the group's own files, named by the "0::" line; version 1:
  // the memory controller's files at the root of its mount.
  KMemoryRoom::Bound bound{KMemoryRoom::Kind::ControlGroup, -1, -1};
  char groups[4096];
  if (ReadSmallFile("/proc/self/cgroup", groups, sizeof groups)) {
    for (const char* line = groups; line != nullptr && *line != '\0';) {
      const char* end = std::strchr(line, '\n');
      if (std::strncmp(line, "0::", 3) == 0) {
        const std::string folder =
            "/sys/fs/cgroup" +
            std::string(line + 3, end != nullptr ? end : line + std::strlen(line));
        bound = Tighter(bound, GroupBound(folder + "/memory.max", folder + "/memory.current"));
      }
      line = end != nullptr ? end + 1 : nullptr;
    }
  }
  bound = Tighter(bound, GroupBound("/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory.current"));
  bound = Tighter(bound, GroupBound("/sys/fs/cgroup/memory/memory.limit_in_bytes",
                                    "/sys/fs/cgroup/memory/memory.usage_in_bytes"));
  return bound;
}

// The tighter of the process's two limits.
KMemoryRoom::Bound ProcessLimitBound() {
  return Tighter(RlimitBound(RLIMIT_AS, "VmSize:", KMemoryRoom::Kind::AddressSpace),
                 RlimitBound(RLIMIT_DATA, "VmData:", KMemoryRoom::Kind::DataSize));
}

}  // namespace

std::int64_t KMemoryRoom::SystemAvailable() {
  return KilobyteField("/proc/meminfo", "MemAvailable:");
}

std::int64_t KMemoryRoom::ProcessLimitRoom() { return ProcessLimitBound().room; }

KMemoryRoom::Bound KMemoryRoom::ProcessLimit() {
  const Bound bound = ProcessLimitBound();
  return bound.room < 0 ? Bound{} : bound;
}

std::int64_t KMemoryRoom::ControlGroupRoom() { return ControlGroupBound().room; }

KMemoryRoom::Bound KMemoryRoom::Tightest() {
  Bound bound = Tighter(ProcessLimitBound(), ControlGroupBound());
  bound = Tighter(bound, Bound{Kind::Machine, SystemAvailable(), -1});
  if (bound.room < 0) return Bound{};
  return bound;
}

std::int64_t KMemoryRoom::Available() { return Tightest().room; }

std::string KMemoryRoom::SizeText(std::int64_t bytes, Rounding rounding) {
  constexpr std::int64_t MiB = std::int64_t{1} << 20;
  constexpr std::int64_t GiB = std::int64_t{1} << 30;
  if (bytes <= 0) return "nothing";
  if (bytes < MiB) return rounding == Rounding::Up ? "1 MiB" : "less than 1 MiB";
  // The size in whole units of unit / scale bytes, rounded as asked (scale
  // 10 only below 10 GiB, so that nothing overflows).
  const auto units = [&](std::int64_t scale, std::int64_t unit) -> long long {
    const std::int64_t whole = bytes * scale / unit;
    const std::int64_t part = bytes * scale % unit;
    switch (rounding) {
      case Rounding::Up:
        return whole + (part > 0 ? 1 : 0);
      case Rounding::Down:
        return whole;
      case Rounding::Nearest:
        break;
    }
    return whole + (part >= unit - part ? 1 : 0);
  };
  char text[32];
  if (bytes >= 10 * GiB) {
    std::snprintf(text, sizeof text, "%lld GiB", units(1, GiB));
  } else if (bytes >= GiB) {
    const long long tenths = units(10, GiB);
    std::snprintf(text, sizeof text, "%lld.%lld GiB", tenths / 10, tenths % 10);
  } else {
    std::snprintf(text, sizeof text, "%lld MiB", units(1, MiB));
  }
  return text;
}
