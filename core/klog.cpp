#include "core/klog.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/klogrepeats.h"

namespace {

KLogClock& Clock() {
  static KLogClock clock;
  return clock;
}

std::string& Folder() {
  static std::string folder;
  return folder;
}

// Why there is no folder for the log; empty while there is one.
std::string& NoFolderReason() {
  static std::string reason;
  return reason;
}

// Whether the loss of a line in the present folder has been said.
std::atomic<bool>& LossSaid() {
  static std::atomic<bool> said{false};
  return said;
}

std::tm Now() {
  if (Clock()) {
    return Clock()();
  }
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

constexpr std::size_t MaxText = 1024;

}  // namespace

void SetLogClock(KLogClock clock) { Clock() = std::move(clock); }

void SetLogFolder(const std::string& folder) {
  Folder() = folder;
  NoFolderReason().clear();
  LossSaid() = false;
}

void SetNoLogFolder(const std::string& why) {
  Folder().clear();
  NoFolderReason() = why.empty() ? std::string("no folder") : why;
  LossSaid() = false;
}

std::string GetLogFileName(const std::tm& date) {
  char name[64];
  std::snprintf(name, sizeof name, "Ombrisk%04d%02d%02d.log", date.tm_year + 1900, date.tm_mon + 1,
                date.tm_mday);
  return name;
}

void WriteErrorLog(const char* format, ...) {
  if (format == nullptr) {
    return;
  }
  // The text is cut after its first 1024 bytes, then CR LF follows.
  char text[MaxText + 3];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(text, MaxText + 1, format, args);
  va_end(args);
  if (n < 0) {
    return;
  }
  if (!KLogRepeats::Admit(text)) return;
  std::size_t length =
      static_cast<std::size_t>(n) < MaxText ? static_cast<std::size_t>(n) : MaxText;
  text[length++] = '\r';
  text[length++] = '\n';

  if (!NoFolderReason().empty()) {
    if (!LossSaid().exchange(true))
      std::fprintf(stderr, "ombrisk3d: the log cannot be written: %s\n", NoFolderReason().c_str());
    return;
  }
  const std::tm now = Now();
  std::string path = GetLogFileName(now);
  if (!Folder().empty()) {
    path = Folder() + "/" + path;
  }
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int error = errno;
    if (!LossSaid().exchange(true))
      std::fprintf(stderr, "ombrisk3d: the log cannot be written to %s: %s\n", path.c_str(),
                   std::strerror(error));
    return;
  }
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d ", now.tm_hour, now.tm_min, now.tm_sec);
  // The time and the text go out as separate writes, so that a failure after
  // the time leaves the time alone on its line, as readers of the log expect.
  if (::write(fd, stamp, 9) == 9) {
    [[maybe_unused]] ssize_t written = ::write(fd, text, length);
  }
  ::close(fd);
}
