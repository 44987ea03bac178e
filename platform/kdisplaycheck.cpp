#include "platform/kdisplaycheck.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// The connection of the last X server that answered, kept until LetGo.
xcb_connection_t*& Kept() {
  static xcb_connection_t* connection = nullptr;
  return connection;
}

// SIGPIPE held back on this thread while it lives. A server that is
// resetting (its last client just left) may close a new connection before
// the setup is written to it, and that write raises SIGPIPE, which would end
// the program: the connection then has an error, and the check says no. A
// SIGPIPE that came meanwhile is taken, unless one was pending before.
class PipeSignalHold {
 public:
  PipeSignalHold() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    pendingBefore_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
  }
  ~PipeSignalHold() {
    sigset_t pending;
    sigpending(&pending);
    if (!pendingBefore_ && sigismember(&pending, SIGPIPE) == 1) {
      const timespec now{};
      sigtimedwait(&pipe_, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  PipeSignalHold(const PipeSignalHold&) = delete;
  PipeSignalHold& operator=(const PipeSignalHold&) = delete;

 private:
  sigset_t pipe_;
  sigset_t previous_;
  bool pendingBefore_ = false;
};

// Standard error taken into a pipe while it lives. libxcb writes the
// reason a server gave for refusing a connection there, which the check
// says in its own words instead; nothing else writes while the check
// connects. Where standard error is not open or no pipe can be made,
// nothing is taken.
class ErrorCapture {
 public:
  ErrorCapture() {
    std::fflush(stderr);
    saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    int ends[2];
    if (saved_ < 0 || ::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
      Restore();
      return;
    }
    if (::dup2(ends[1], STDERR_FILENO) < 0) {
      ::close(ends[0]);
      ::close(ends[1]);
      Restore();
      return;
    }
    ::close(ends[1]);
    read_ = ends[0];
  }
  ~ErrorCapture() {
    Restore();
    if (read_ >= 0) ::close(read_);
  }
  ErrorCapture(const ErrorCapture&) = delete;
  ErrorCapture& operator=(const ErrorCapture&) = delete;

  // What was written, standard error given back first.
  std::string Take() {
    Restore();
    std::string taken;
    char block[512];
    for (ssize_t n = 0; read_ >= 0 && (n = ::read(read_, block, sizeof block)) > 0;)
      taken.append(block, static_cast<std::size_t>(n));
    return taken;
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    if (read_ >= 0) ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }

  int saved_ = -1;
  int read_ = -1;
};

// A server's reason on one line, as the words quote it: without the line
// ends and the spaces around it, and no longer than a sentence needs (cut
// before a character, not inside one).
std::string ReasonLine(const std::string& said) {
  std::string line;
  for (const char c : said) {
    const auto byte = static_cast<unsigned char>(c);
    if (line.size() >= 200 && (byte & 0xC0) != 0x80) break;
    const bool space = byte < 0x20 || c == ' ';
    if (space && (line.empty() || line.back() == ' ')) continue;
    line += space ? ' ' : c;
  }
  while (!line.empty() && (line.back() == ' ' || line.back() == '.')) line.pop_back();
  return line;
}

// What a display did when the check connected to it.
struct Answer {
  enum class Kind { Answers, DoesNotAnswer, Refuses, NoName };
  Kind kind = Kind::DoesNotAnswer;
  std::string reason;  // the server's or the system's, for Refuses
};

// The X display: the one named on the command line, else DISPLAY. A
// server that refuses the connection says why in its answer to the
// connection's setup (a missing or wrong authorization cookie), which
// libxcb writes to standard error: taken from there. A name that libxcb
// cannot parse is none.
Answer AskXServer(const std::string& display) {
  const PipeSignalHold hold;
  ErrorCapture capture;
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  const std::string said = capture.Take();
  int error = xcb_connection_has_error(connection);
  // A round trip: a server that was resetting has closed the connection by
  // the time it answers.
  if (error == 0) {
    xcb_generic_error_t* failed = nullptr;
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), &failed));
    free(failed);
    error = xcb_connection_has_error(connection);
  }
  if (error == 0) {
    KDisplayCheck::LetGo();
    Kept() = connection;
    return {Answer::Kind::Answers, {}};
  }
  xcb_disconnect(connection);
  if (error == XCB_CONN_CLOSED_PARSE_ERR) return {Answer::Kind::NoName, {}};
  const std::string reason = ReasonLine(said);
  if (!reason.empty()) return {Answer::Kind::Refuses, reason};
  return {};
}

// The Wayland compositor of the environment: a socket the account may not
// reach is refused it, with the system's reason; a name too long for a
// socket's is none.
Answer AskWayland() {
  const std::string path = KDisplayCheck::WaylandSocketPath();
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return {Answer::Kind::NoName, {}};
  if (path.empty()) return {};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int endpoint = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (endpoint < 0) return {};
  const bool answers =
      ::connect(endpoint, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  const int why = errno;
  ::close(endpoint);
  if (answers) return {Answer::Kind::Answers, {}};
  if (why == EACCES || why == EPERM) return {Answer::Kind::Refuses, std::strerror(why)};
  return {};
}

// What the words say a display did ("does not answer").
std::string Did(const Answer& answer) {
  switch (answer.kind) {
    case Answer::Kind::Refuses:
      return "refuses the connection (" + answer.reason + ")";
    case Answer::Kind::NoName:
      return "is no display name";
    case Answer::Kind::Answers:
    case Answer::Kind::DoesNotAnswer:
      break;
  }
  return "does not answer";
}

}  // namespace

std::string KDisplayCheck::WaylandSocketPath() {
  const std::string name = Environment("WAYLAND_DISPLAY");
  if (name.empty()) {
    return {};
  }
  if (name.front() == '/') {
    return name;
  }
  const std::string folder = Environment("XDG_RUNTIME_DIR");
  return folder.empty() ? std::string() : folder + "/" + name;
}

void KDisplayCheck::LetGo() {
  if (Kept() != nullptr) xcb_disconnect(Kept());
  Kept() = nullptr;
}

std::string KDisplayCheck::QtOption(int argc, char** argv, const char* name) {
  std::string value;
  for (int i = 1; argv != nullptr && i < argc && argv[i] != nullptr; ++i) {
    // Qt takes an option with one dash or two.
    const char* option = argv[i];
    if (option[0] == '-' && option[1] == '-') ++option;
    if (option[0] == '-' && std::strcmp(option + 1, name) == 0 && i + 1 < argc &&
        argv[i + 1] != nullptr) {
      value = argv[++i];
    }
  }
  return value;
}

std::string KDisplayCheck::Unavailable(int argc, char** argv) {
  // The platforms to try: Qt's -platform option, else QT_QPA_PLATFORM, in
  // order, separated by semicolons; without either the window system's
  // plug-in takes whichever of X and Wayland is there. A platform that is
  // neither draws without a display of either. The X display is the one
  // of the -display option, else DISPLAY.
  std::string platforms = QtOption(argc, argv, "platform");
  if (platforms.empty()) platforms = Environment("QT_QPA_PLATFORM");
  std::string display = QtOption(argc, argv, "display");
  const char* displayFrom = "-display";
  if (display.empty()) {
    display = Environment("DISPLAY");
    displayFrom = "DISPLAY";
  }
  const std::string wayland = Environment("WAYLAND_DISPLAY");
  // The displays named that were tried and did not answer, in that order,
  // each with what it did.
  std::vector<std::pair<std::string, Answer>> tried;
  bool xTried = false;
  bool waylandTried = false;
  const auto tryX = [&] {
    if (display.empty()) return false;
    const Answer answer = AskXServer(display);
    if (answer.kind == Answer::Kind::Answers) return true;
    if (!xTried) {
      xTried = true;
      tried.emplace_back("the display " + display + " (" + displayFrom + ")", answer);
    }
    return false;
  };
  const auto tryWayland = [&] {
    if (wayland.empty()) return false;
    const Answer answer = AskWayland();
    if (answer.kind == Answer::Kind::Answers) return true;
    if (!waylandTried) {
      waylandTried = true;
      tried.emplace_back("the Wayland display " + wayland + " (WAYLAND_DISPLAY)", answer);
    }
    return false;
  };
  const auto words = [&] {
    if (tried.empty()) return std::string(kNoDisplay);
    const std::string reach = "Ombrisk 3D cannot reach ";
    if (tried.size() == 1) return reach + tried[0].first + ": it " + Did(tried[0].second) + ".";
    const auto answered = [](const auto& one) {
      return one.second.kind != Answer::Kind::DoesNotAnswer;
    };
    if (std::none_of(tried.begin(), tried.end(), answered))
      return reach + tried[0].first + " or " + tried[1].first + ": neither answers.";
    return reach + tried[0].first + ", which " + Did(tried[0].second) + ", or " + tried[1].first +
           ", which " + Did(tried[1].second) + ".";
  };
  if (platforms.empty()) {
    if (tryWayland() || tryX()) return {};
    return words();
  }
  std::size_t start = 0;
  while (start <= platforms.size()) {
    std::size_t end = platforms.find(';', start);
    if (end == std::string::npos) end = platforms.size();
    const std::string platform = platforms.substr(start, end - start);
    if (platform.rfind("xcb", 0) == 0) {
      if (tryX()) return {};
    } else if (platform.rfind("wayland", 0) == 0) {
      if (tryWayland()) return {};
    } else if (!platform.empty()) {
      return {};
    }
    start = end + 1;
  }
  return words();
}
