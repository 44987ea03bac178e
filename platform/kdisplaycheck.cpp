#include "platform/kdisplaycheck.h"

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

bool XServerAnswers() {
  if (Environment("DISPLAY").empty()) {
    return false;
  }
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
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

bool KDisplayCheck::Available() {
  // QT_QPA_PLATFORM is the platforms to try, in order, separated by
  // semicolons; without it the window system's plug-in takes whichever of
  // X and Wayland is there. A platform that is neither draws without a
  // display of either.
  const std::string platforms = Environment("QT_QPA_PLATFORM");
  if (platforms.empty()) {
    return WaylandAnswers() || XServerAnswers();
  }
  std::size_t start = 0;
  while (start <= platforms.size()) {
    std::size_t end = platforms.find(';', start);
    if (end == std::string::npos) end = platforms.size();
    const std::string platform = platforms.substr(start, end - start);
    if (platform.rfind("xcb", 0) == 0) {
      if (XServerAnswers()) return true;
    } else if (platform.rfind("wayland", 0) == 0) {
      if (WaylandAnswers()) return true;
    } else if (!platform.empty()) {
      return true;
    }
    start = end + 1;
  }
  return false;
}
