#include "ui/kstartguard.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <thread>

#include "core/klog.h"
#include "core/kmemoryreserve.h"
#include "core/kmemoryroom.h"
#include "core/kmemoryshortage.h"

namespace {

constexpr std::int64_t MiB = std::int64_t{1} << 20;
// The renderer's threads, at most.
constexpr unsigned MaxRendererThreads = 32;

// The stack the crash handler runs on: a crash may come from a stack that
// has no room left.
alignas(16) char handlerStack[64 * 1024];

constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE};
struct sigaction previousActions[sizeof FatalSignals / sizeof FatalSignals[0]];
struct sigaction previousAlarm;
volatile sig_atomic_t armed = 0;

// The number after "<key>" in the process's status, in bytes; -1 when it
// cannot be read. Only calls a signal handler may make.
std::int64_t StatusBytes(const char* key) {
  char text[4096];
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  std::size_t got = 0;
  for (;;) {
    const ssize_t n = ::read(fd, text + got, sizeof text - 1 - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
    if (got == sizeof text - 1) break;
  }
  ::close(fd);
  text[got] = '\0';
  const std::size_t keyLength = std::strlen(key);
  for (const char* line = text; *line != '\0';) {
    if (std::strncmp(line, key, keyLength) == 0) {
      const char* digit = line + keyLength;
      while (*digit == ' ' || *digit == '\t') ++digit;
      std::int64_t kilobytes = 0;
      if (*digit < '0' || *digit > '9') return -1;
      for (; *digit >= '0' && *digit <= '9'; ++digit) kilobytes = kilobytes * 10 + (*digit - '0');
      return kilobytes * 1024;
    }
    const char* next = std::strchr(line, '\n');
    if (next == nullptr) break;
    line = next + 1;
  }
  return -1;
}

struct Limit {
  int resource;
  const char* key;
  const char* words;  // its name and the shell's option, around its size
  const char* option;
};
constexpr Limit Limits[] = {{RLIMIT_AS, "VmSize:", "its address space limit (", " MiB, ulimit -v)"},
                            {RLIMIT_DATA, "VmData:", "its data size limit (", " MiB, ulimit -d)"}};

// The limit that leaves less than NearLimit, null for none; its size in
// limitBytes. Safe in a signal handler.
const Limit* NearItsLimit(std::int64_t& limitBytes) {
  for (const Limit& limit : Limits) {
    rlimit value{};
    if (::getrlimit(limit.resource, &value) != 0 || value.rlim_cur == RLIM_INFINITY) continue;
    const std::int64_t used = StatusBytes(limit.key);
    limitBytes = static_cast<std::int64_t>(value.rlim_cur);
    if (used >= 0 && limitBytes - used < KStartGuard::NearLimit) return &limit;
  }
  return nullptr;
}

void Write(const char* text) {
  const ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
  (void)ignored;
}

[[noreturn]] void EndRanOut(const Limit& limit, std::int64_t bytes) {
  // The size in MiB, written out without the library.
  char digits[24];
  char* at = digits + sizeof digits;
  *--at = '\0';
  std::int64_t mebibytes = bytes / MiB;
  do {
    *--at = static_cast<char>('0' + mebibytes % 10);
    mebibytes /= 10;
  } while (mebibytes > 0);
  Write(KStartGuard::RanOutText);
  Write(limit.words);
  Write(at);
  Write(limit.option);
  Write(KStartGuard::RanOutEnd);
  ::_exit(1);
}

void OnFatalSignal(int signal) {
  std::int64_t bytes = 0;
  if (armed)
    if (const Limit* limit = NearItsLimit(bytes)) EndRanOut(*limit, bytes);
  // Not for want of memory: the crash it is, with the system's own action.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void OnAlarm(int) {
  if (!armed) return;
  std::int64_t bytes = 0;
  if (const Limit* limit = NearItsLimit(bytes)) EndRanOut(*limit, bytes);
  ::alarm(KStartGuard::WatchSeconds);
}

}  // namespace

std::int64_t KStartGuard::StartRoom() {
  const unsigned processors =
      std::clamp(std::thread::hardware_concurrency(), 1u, MaxRendererThreads);
  return 512 * MiB + 24 * MiB * processors + KMemoryReserve::Bytes;
}

std::string KStartGuard::RefusalText(std::int64_t room) {
  // Both in MiB, what a start takes rounded up and the room down, so that a
  // start refused reads as taking more than is left.
  const std::string left = room < MiB ? KMemoryRoom::SizeText(room, KMemoryRoom::Rounding::Down)
                                      : std::to_string(room / MiB) + " MiB";
  char needs[96];
  std::snprintf(needs, sizeof needs, "a start takes %lld MiB, and %s is left",
                static_cast<long long>((StartRoom() + MiB - 1) / MiB), left.c_str());
  return KMemoryShortage::WithBound(KMemoryRoom::ProcessLimit(), needs).StartText();
}

bool KStartGuard::Check(std::string& refusal) {
  const std::int64_t room = KMemoryRoom::ProcessLimitRoom();
  if (room < 0) return true;
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 2);
#endif
  if (room >= StartRoom()) return true;
  refusal = RefusalText(room);
  WriteErrorLog("KStartGuard::Check %s", refusal.c_str());
  std::fprintf(stderr, "ombrisk3d: %s\n", refusal.c_str());
  return false;
}

void KStartGuard::Arm() {
  if (KMemoryRoom::ProcessLimitRoom() < 0) return;
  stack_t stack{};
  stack.ss_sp = handlerStack;
  stack.ss_size = sizeof handlerStack;
  ::sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  action.sa_flags = SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(FatalSignals); ++i)
    ::sigaction(FatalSignals[i], &action, &previousActions[i]);
  action.sa_handler = OnAlarm;
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGALRM, &action, &previousAlarm);
  armed = 1;
  ::alarm(WatchSeconds);
}

void KStartGuard::Disarm() {
  if (!armed) return;
  armed = 0;
  ::alarm(0);
  for (std::size_t i = 0; i < std::size(FatalSignals); ++i)
    ::sigaction(FatalSignals[i], &previousActions[i], nullptr);
  ::sigaction(SIGALRM, &previousAlarm, nullptr);
}
