#include "core/klog.h"

#include <fcntl.h>
#include <sys/uio.h>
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

// The text of a line the log lost, on standard error in one write, so that
// nothing the program notes goes unsaid: "ombrisk3d: log: <text>". No
// memory, no lock, no log of its own: a loss must not lose more.
void SayLostLine(const char* text, std::size_t length) {
  static constexpr char Prefix[] = "ombrisk3d: log: ";
  iovec parts[3] = {{const_cast<char*>(Prefix), sizeof Prefix - 1},
                    {const_cast<char*>(text), length},
                    {const_cast<char*>("\n"), 1}};
  [[maybe_unused]] const ssize_t said = ::writev(STDERR_FILENO, parts, 3);
}

// The first loss in the present folder is said with where and why.
void SayFirstLoss(const std::string& folder, const char* name, const char* reason) {
  if (LossSaid().exchange(true)) return;
  std::fprintf(stderr, "ombrisk3d: the log cannot be written to %s%s%s: %s\n", folder.c_str(),
               folder.empty() ? "" : "/", name, reason);
}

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

  // The text as said on standard error: without its CR LF.
  const std::size_t textLength = length;
  text[length++] = '\r';
  text[length++] = '\n';

  if (!NoFolderReason().empty()) {
    if (!LossSaid().exchange(true))
      std::fprintf(stderr, "ombrisk3d: the log cannot be written: %s\n", NoFolderReason().c_str());
    SayLostLine(text, textLength);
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
    SayFirstLoss(Folder(), name, std::strerror(error));
    SayLostLine(text, textLength);
    return;
  }
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d ", now.tm_hour, now.tm_min, now.tm_sec);
  std::memcpy(line, stamp, StampBytes);
  // The whole line goes out in one write on the appending descriptor, so
  // that the lines of several threads and processes never mix.
  const std::size_t bytes = StampBytes + length;
  const ssize_t written = ::write(fd, line, bytes);
  const int error = errno;
  ::close(fd);
  if (written == static_cast<ssize_t>(bytes)) return;
  // A full disk, a quota, a device that takes nothing: the line is said
  // where it can be, and the first loss with its reason.
  if (written < 0) {
    SayFirstLoss(Folder(), name, std::strerror(error));
  } else {
    char reason[64];
    std::snprintf(reason, sizeof reason, "only %zd of its %zu bytes went in", written, bytes);
    SayFirstLoss(Folder(), name, reason);
  }
  SayLostLine(text, textLength);
}
