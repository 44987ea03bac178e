#include "platform/kdisplaycheck.h"

#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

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

// The X display: the one named on the command line, else DISPLAY.
bool XServerAnswers(const std::string& display) {
  if (display.empty()) {
    return false;
  }
  const PipeSignalHold hold;
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  // A round trip: a server that was resetting has closed the connection by
  // the time it answers.
  if (xcb_connection_has_error(connection) == 0) {
    xcb_generic_error_t* error = nullptr;
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), &error));
    free(error);
  }
  const bool answers = xcb_connection_has_error(connection) == 0;
  if (!answers) {
    xcb_disconnect(connection);
    return false;
  }
  KDisplayCheck::LetGo();
  Kept() = connection;
  return true;
}

bool WaylandAnswers() {
  const std::string path = KDisplayCheck::WaylandSocketPath();
  sockaddr_un address{};
  if (path.empty() || path.size() >= sizeof address.sun_path) {
    return false;
  }
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int endpoint = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (endpoint < 0) {
    return false;
  }
  const bool answers =
      ::connect(endpoint, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(endpoint);
  return answers;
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
  // The displays named that were tried and did not answer, in that order.
  bool xTried = false;
  bool waylandTried = false;
  std::string tried;
  const auto tryX = [&] {
    if (XServerAnswers(display)) return true;
    if (!display.empty() && !xTried) {
      xTried = true;
      tried += std::string(tried.empty() ? "" : " or ") + "the display " + display + " (" +
               displayFrom + ")";
    }
    return false;
  };
  const auto tryWayland = [&] {
    if (WaylandAnswers()) return true;
    if (!wayland.empty() && !waylandTried) {
      waylandTried = true;
      tried += std::string(tried.empty() ? "" : " or ") + "the Wayland display " + wayland +
               " (WAYLAND_DISPLAY)";
    }
    return false;
  };
  const auto words = [&] {
    if (tried.empty()) return std::string(kNoDisplay);
    return "Ombrisk 3D cannot reach " + tried +
           (xTried && waylandTried ? ": neither answers." : ": it does not answer.");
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
