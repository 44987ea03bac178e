#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace bench {

// The children a benchmark has running, ended however the benchmark ends:
// at its exit (also the exit an X error handler makes) and at a signal that
// ends it (SIGINT, SIGTERM, SIGHUP, SIGQUIT; the signal's own end follows).
// An end that runs nothing of the program (SIGKILL, a crash) is met in each
// child: it is started with the parent's death as its own (SIGKILL).
class LiveChildren {
 public:
  static void Add(pid_t pid) {
    Install();
    for (std::atomic<pid_t>& slot : Slots()) {
      pid_t none = 0;
      if (slot.compare_exchange_strong(none, pid)) return;
    }
  }
  static void Remove(pid_t pid) {
    for (std::atomic<pid_t>& slot : Slots()) {
      pid_t own = pid;
      if (slot.compare_exchange_strong(own, 0)) return;
    }
  }
  // Kills and reaps every child with its process group (what it started
  // itself); safe in a signal handler.
  static void EndAll() {
    for (std::atomic<pid_t>& slot : Slots()) {
      const pid_t pid = slot.exchange(0);
      if (pid <= 0) continue;
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
  }

 private:
  static std::array<std::atomic<pid_t>, 16>& Slots() {
    static std::array<std::atomic<pid_t>, 16> slots{};
    return slots;
  }
  static void Ending(int signal) {
    EndAll();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigaction(signal, &fallback, nullptr);
    raise(signal);
  }
  // Once: the exit's handler, and the signals' where the program has none.
  static void Install() {
    static const bool installed = [] {
      std::atexit(EndAll);
      for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction now {};
        if (sigaction(signal, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) continue;
        struct sigaction ending {};
        ending.sa_handler = Ending;
        sigemptyset(&ending.sa_mask);
        sigaction(signal, &ending, nullptr);
      }
      return true;
    }();
    (void)installed;
  }
};

// A program started in a process of its own, its standard input and output
// through pipes, in a process group of its own; ended (SIGKILL, with its
// group) and reaped when the object goes, unless it ended before, and
// whenever the benchmark ends (LiveChildren). It dies with the thread that
// started it.
class ChildProcess {
 public:
  using Clock = std::chrono::steady_clock;
  // A variable set for the child; a null value takes it out of its
  // environment.
  using Variable = std::pair<std::string, const char*>;

  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<Variable>& variables) {
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    if (pipe2(input, O_CLOEXEC) != 0) return;
    if (pipe2(output, O_CLOEXEC) != 0) {
      close(input[0]);
      close(input[1]);
      return;
    }
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string text = *entry;
      bool replaced = false;
      for (const Variable& v : variables) replaced |= text.rfind(v.first + "=", 0) == 0;
      if (!replaced) environment.push_back(text);
    }
    for (const Variable& v : variables) {
      if (v.second != nullptr) environment.push_back(v.first + "=" + v.second);
    }
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // The child writes a byte on this pipe when it cannot run the program;
    // the pipe closes at its exec.
    int failure[2] = {-1, -1};
    if (pipe2(failure, O_CLOEXEC) != 0) failure[0] = failure[1] = -1;
    const pid_t parent = getpid();
    start_ = Clock::now();
    pid_ = fork();
    if (pid_ == 0) {
      // Only what is safe between fork and exec in a process of threads.
      // The parent may have died before the death signal was asked for.
      if (prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && getppid() == parent) {
        setpgid(0, 0);
        if (dup2(input[0], STDIN_FILENO) >= 0 && dup2(output[1], STDOUT_FILENO) >= 0) {
          execve(program.c_str(), argv.data(), envp.data());
        }
      }
      const char failed = 1;
      if (failure[1] >= 0) (void)!write(failure[1], &failed, 1);
      _exit(127);
    }
    if (pid_ > 0) {
      // Set on both sides: the group exists before either goes on.
      setpgid(pid_, pid_);
      LiveChildren::Add(pid_);
    }
    if (failure[1] >= 0) close(failure[1]);
    char failed = 0;
    if (pid_ > 0 && failure[0] >= 0) {
      ssize_t count = 0;
      while ((count = read(failure[0], &failed, 1)) < 0 && errno == EINTR) {
      }
      if (count == 1) End();
    }
    if (failure[0] >= 0) close(failure[0]);
    if (pid_ <= 0) pid_ = -1;
    close(input[0]);
    close(output[1]);
    input_ = input[1];
    output_ = output[0];
  }
  ~ChildProcess() {
    End();
    if (input_ >= 0) close(input_);
    if (output_ >= 0) close(output_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  // When the process was started.
  Clock::time_point Start() const { return start_; }

  bool Send(const std::string& line) {
    const std::string text = line + "\n";
    return input_ >= 0 &&
           write(input_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }

  // The next line it writes, without its end; none when it wrote none
  // within timeoutMs or its output ended.
  std::optional<std::string> ReadLine(int timeoutMs) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      if (const std::size_t at = buffer_.find('\n'); at != std::string::npos) {
        std::string line = buffer_.substr(0, at);
        buffer_.erase(0, at + 1);
        return line;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      pollfd readable{output_, POLLIN, 0};
      if (output_ < 0 || left <= 0 || poll(&readable, 1, static_cast<int>(left)) <= 0) {
        return std::nullopt;
      }
      char bytes[4096];
      const ssize_t count = read(output_, bytes, sizeof bytes);
      if (count <= 0) return std::nullopt;
      buffer_.append(bytes, static_cast<std::size_t>(count));
    }
  }

  // The next line that starts with the word, the rest of it after a space.
  std::optional<std::string> ReadWord(const std::string& word, int timeoutMs) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      std::optional<std::string> line = ReadLine(static_cast<int>(left));
      if (!line) return std::nullopt;
      if (line->rfind(word + " ", 0) == 0) return line->substr(word.size() + 1);
      if (*line == word) return std::string();
    }
    return std::nullopt;
  }

  // Ends it at once, its window with it.
  void End() {
    if (pid_ <= 0) return;
    LiveChildren::Remove(pid_);
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string buffer_;
  Clock::time_point start_;
};

// The session bus as this run has it; where it has none, an address that
// leads nowhere. Without one, libdbus starts a bus when a window makes its
// menu bar, forking the child, whose other threads may then hold locks (a
// sanitized child can hang in the allocator's lock before it runs the
// launcher); the address fails at once.
inline ChildProcess::Variable SessionBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  return {"DBUS_SESSION_BUS_ADDRESS",
          address != nullptr ? address : "unix:path=/nonexistent/ombrisk-no-session-bus"};
}

// A time on the steady clock as the processes of a round write it: its
// nanoseconds.
inline std::string ClockText(std::chrono::steady_clock::time_point when) {
  return std::to_string(
      std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count());
}

inline std::optional<std::chrono::steady_clock::time_point> ClockFromText(const std::string& text) {
  char* end = nullptr;
  const long long nanoseconds = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str()) return std::nullopt;
  return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(nanoseconds));
}

}  // namespace bench
