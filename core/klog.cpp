#include "core/klog.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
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

// Why the folder could not be made (errno); 0 when it could.
int& FolderError() {
  static int error = 0;
  return error;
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
// "hh:mm:ss ".
constexpr std::size_t StampBytes = 9;
constexpr std::size_t NameBytes = 64;

void FormatLogFileName(const std::tm& date, char (&name)[NameBytes]) {
  std::snprintf(name, sizeof name, "Ombrisk%04d%02d%02d.log", date.tm_year + 1900, date.tm_mon + 1,
                date.tm_mday);
}

}  // namespace

void SetLogClock(KLogClock clock) { Clock() = std::move(clock); }

void SetLogFolder(const std::string& folder, int makeError) {
  Folder() = folder;
  FolderError() = makeError;
  NoFolderReason().clear();
  LossSaid() = false;
}

void SetNoLogFolder(const std::string& why) {
  Folder().clear();
  FolderError() = 0;
  NoFolderReason() = why.empty() ? std::string("no folder") : why;
  LossSaid() = false;
}

std::string GetLogFileName(const std::tm& date) {
  char name[NameBytes];
  FormatLogFileName(date, name);
  return name;
}

void WriteErrorLog(const char* format, ...) {
  if (format == nullptr) {
    return;
  }
  // The line: the time, the text cut after its first 1024 bytes, CR LF.
  char line[StampBytes + MaxText + 3];
  char* const text = line + StampBytes;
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
  // The file's path is made on the stack: the lines that say memory ran
  // out must not need any.
  char name[NameBytes];
  FormatLogFileName(now, name);
  char path[PATH_MAX];
  const int pathLength = Folder().empty()
                             ? std::snprintf(path, sizeof path, "%s", name)
                             : std::snprintf(path, sizeof path, "%s/%s", Folder().c_str(), name);
  const bool fits = pathLength >= 0 && static_cast<std::size_t>(pathLength) < sizeof path;
  int fd = fits ? ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
  if (fd < 0) {
    // A folder that could not be made is missing for the reason it could
    // not be made.
    const int error = !fits                                   ? ENAMETOOLONG
                      : errno == ENOENT && FolderError() != 0 ? FolderError()
                                                              : errno;
    if (LossSaid().exchange(true)) return;
    if (fits)
      std::fprintf(stderr, "ombrisk3d: the log cannot be written to %s: %s\n", path,
                   std::strerror(error));
    else
      std::fprintf(stderr, "ombrisk3d: the log cannot be written to %s/%s: %s\n", Folder().c_str(),
                   name, std::strerror(error));
    return;
  }
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d ", now.tm_hour, now.tm_min, now.tm_sec);
  std::memcpy(line, stamp, StampBytes);
  // The whole line goes out in one write on the appending descriptor, so
  // that the lines of several threads and processes never mix.
  [[maybe_unused]] const ssize_t written = ::write(fd, line, StampBytes + length);
  ::close(fd);
}
