// The display check at start, over the environment a program may be
// started with: no display named, a display that does not answer, a
// compositor's socket that answers, a platform that needs no display.

#include "platform/kdisplaycheck.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Sets the variables for the test's time (an empty optional unsets one)
// and puts back what was there.
class EnvironmentScope {
 public:
  explicit EnvironmentScope(const std::map<std::string, std::optional<std::string>>& values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old == nullptr ? std::nullopt : std::optional<std::string>(old);
      Set(name, value);
    }
  }
  ~EnvironmentScope() {
    for (const auto& [name, value] : saved_) Set(name, value);
  }
  EnvironmentScope(const EnvironmentScope&) = delete;
  EnvironmentScope& operator=(const EnvironmentScope&) = delete;

 private:
  static void Set(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

// A Unix socket listening at the path, as a compositor's is.
class ListeningSocket {
 public:
  explicit ListeningSocket(const std::string& path) : fd_(socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    listening_ = fd_ >= 0 &&
                 bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                 listen(fd_, 4) == 0;
  }
  ~ListeningSocket() {
    if (fd_ >= 0) close(fd_);
  }
  ListeningSocket(const ListeningSocket&) = delete;
  ListeningSocket& operator=(const ListeningSocket&) = delete;
  bool Listening() const { return listening_; }

 private:
  int fd_;
  bool listening_ = false;
};

TEST(KDisplayCheckTest, TheWaylandSocketIsNamedOrUnderTheRuntimeFolder) {
  struct Case {
    std::optional<std::string> wayland;
    std::optional<std::string> runtime;
    std::string path;
  };
  const std::vector<Case> cases = {
      {std::nullopt, "/run/user/1000", ""},
      {"", "/run/user/1000", ""},
      {"wayland-0", "/run/user/1000", "/run/user/1000/wayland-0"},
      {"wayland-0", std::nullopt, ""},
      {"/sockets/wayland-1", std::nullopt, "/sockets/wayland-1"},
  };
  for (const Case& c : cases) {
    EnvironmentScope scope({{"WAYLAND_DISPLAY", c.wayland}, {"XDG_RUNTIME_DIR", c.runtime}});
    EXPECT_EQ(KDisplayCheck::WaylandSocketPath(), c.path)
        << c.wayland.value_or("(unset)") << " in " << c.runtime.value_or("(unset)");
  }
}

TEST(KDisplayCheckTest, ADisplayCountsOnlyWhenItAnswers) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string runtime = folder.path().toStdString();
  ListeningSocket compositor(runtime + "/wayland-test");
  ASSERT_TRUE(compositor.Listening());
  // The test's own X server, where it has one.
  const char* own = std::getenv("DISPLAY");

  struct Case {
    const char* what;
    std::optional<std::string> display;
    std::optional<std::string> wayland;
    std::optional<std::string> platform;
    bool available;
  };
  std::vector<Case> cases = {
      {"none named", std::nullopt, std::nullopt, std::nullopt, false},
      {"both empty", "", "", std::nullopt, false},
      {"an X server that is not there", ":9473", std::nullopt, std::nullopt, false},
      {"a compositor that is not there", std::nullopt, "wayland-gone", std::nullopt, false},
      {"a compositor that answers", std::nullopt, "wayland-test", std::nullopt, true},
      {"X asked for, only a compositor there", ":9473", "wayland-test", "xcb", false},
      {"X or Wayland asked for, a compositor there", ":9473", "wayland-test", "xcb;wayland", true},
      {"a platform without a display", std::nullopt, std::nullopt, "offscreen", true},
      {"X asked for, none there", std::nullopt, std::nullopt, "xcb", false},
  };
  if (own != nullptr && *own != '\0') {
    cases.push_back({"the test's X server", std::string(own), std::nullopt, std::nullopt, true});
  }
  for (const Case& c : cases) {
    EnvironmentScope scope({{"DISPLAY", c.display},
                            {"WAYLAND_DISPLAY", c.wayland},
                            {"XDG_RUNTIME_DIR", runtime},
                            {"QT_QPA_PLATFORM", c.platform}});
    EXPECT_EQ(KDisplayCheck::Available(), c.available) << c.what;
  }
}

}  // namespace
