// The display check at start, over the environment a program may be
// started with: no display named, a display that does not answer, a
// compositor's socket that answers, a platform that needs no display.

#include "platform/kdisplaycheck.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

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

  // The words the start says: none where a display answers; without one,
  // those named that do not answer, or that none is named.
  const std::string none = KDisplayCheck::kNoDisplay;
  const std::string x = "Ombrisk 3D cannot reach the display :9473 (DISPLAY): it does not answer.";
  struct Case {
    const char* what;
    std::optional<std::string> display;
    std::optional<std::string> wayland;
    std::optional<std::string> platform;
    std::string words;
  };
  std::vector<Case> cases = {
      {"none named", std::nullopt, std::nullopt, std::nullopt, none},
      {"both empty", "", "", std::nullopt, none},
      {"an X server that is not there", ":9473", std::nullopt, std::nullopt, x},
      {"a forwarded display whose forwarding went away", "localhost:10.0", std::nullopt,
       std::nullopt,
       "Ombrisk 3D cannot reach the display localhost:10.0 (DISPLAY): it does not answer."},
      {"a compositor that is not there", std::nullopt, "wayland-gone", std::nullopt,
       "Ombrisk 3D cannot reach the Wayland display wayland-gone (WAYLAND_DISPLAY): it does not "
       "answer."},
      {"neither there", ":9473", "wayland-gone", std::nullopt,
       "Ombrisk 3D cannot reach the Wayland display wayland-gone (WAYLAND_DISPLAY) or the display "
       ":9473 (DISPLAY): neither answers."},
      {"a compositor that answers", std::nullopt, "wayland-test", std::nullopt, ""},
      {"X asked for, only a compositor there", ":9473", "wayland-test", "xcb", x},
      {"X or Wayland asked for, a compositor there", ":9473", "wayland-test", "xcb;wayland", ""},
      {"a platform without a display", std::nullopt, std::nullopt, "offscreen", ""},
      {"X asked for, none there", std::nullopt, std::nullopt, "xcb", none},
  };
  if (own != nullptr && *own != '\0') {
    cases.push_back({"the test's X server", std::string(own), std::nullopt, std::nullopt, ""});
  }
  for (const Case& c : cases) {
    EnvironmentScope scope({{"DISPLAY", c.display},
                            {"WAYLAND_DISPLAY", c.wayland},
                            {"XDG_RUNTIME_DIR", runtime},
                            {"QT_QPA_PLATFORM", c.platform}});
    EXPECT_EQ(KDisplayCheck::Unavailable(), c.words) << c.what;
    EXPECT_EQ(KDisplayCheck::Available(), c.words.empty()) << c.what;
  }
  KDisplayCheck::LetGo();
}

// Qt's own options on the command line stand for the environment as the
// application object takes them: -platform (or --platform) for
// QT_QPA_PLATFORM, -display for DISPLAY, the last one given counting.
TEST(KDisplayCheckTest, QtsOptionsOnTheCommandLineComeBeforeTheEnvironment) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string runtime = folder.path().toStdString();
  ListeningSocket compositor(runtime + "/wayland-test");
  ASSERT_TRUE(compositor.Listening());
  const char* own = std::getenv("DISPLAY");
  const std::string ownDisplay = own != nullptr ? own : "";

  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::optional<std::string> display;
    std::optional<std::string> platform;
    bool available;
    bool needsOwnServer;
  };
  const std::vector<Case> cases = {
      {"-platform offscreen, no display",
       {"-platform", "offscreen"},
       std::nullopt,
       std::nullopt,
       true,
       false},
      {"--platform offscreen over QT_QPA_PLATFORM=xcb",
       {"--platform", "offscreen"},
       std::nullopt,
       "xcb",
       true,
       false},
      {"-platform xcb over QT_QPA_PLATFORM=offscreen",
       {"-platform", "xcb"},
       ":9473",
       "offscreen",
       false,
       false},
      {"-platform wayland with a compositor",
       {"-platform", "wayland"},
       std::nullopt,
       std::nullopt,
       true,
       false},
      {"the last -platform counts",
       {"-platform", "offscreen", "-platform", "xcb"},
       ":9473",
       std::nullopt,
       false,
       false},
      {"-platform without its value", {"-platform"}, ":9473", "xcb", false, false},
      {"-display of a server that is not there",
       {"-platform", "xcb", "-display", ":9473"},
       ownDisplay,
       std::nullopt,
       false,
       true},
      {"-display of the test's server",
       {"-platform", "xcb", "-display", ownDisplay},
       ":9473",
       std::nullopt,
       true,
       true},
      {"a document named like an option's value", {"scene.omb"}, ":9473", "xcb", false, false},
  };
  for (const Case& c : cases) {
    if (c.needsOwnServer && ownDisplay.empty()) continue;
    EnvironmentScope scope({{"DISPLAY", c.display},
                            {"WAYLAND_DISPLAY", "wayland-test"},
                            {"XDG_RUNTIME_DIR", runtime},
                            {"QT_QPA_PLATFORM", c.platform}});
    std::vector<std::string> words = {"ombrisk3d"};
    words.insert(words.end(), c.arguments.begin(), c.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    EXPECT_EQ(KDisplayCheck::Available(static_cast<int>(words.size()), argv.data()), c.available)
        << c.what;
  }
  // The display of the option is named as the option's.
  EnvironmentScope scope({{"DISPLAY", ownDisplay}, {"WAYLAND_DISPLAY", std::nullopt}});
  std::vector<std::string> words = {"ombrisk3d", "-display", ":9473"};
  std::vector<char*> argv = {words[0].data(), words[1].data(), words[2].data(), nullptr};
  EXPECT_EQ(KDisplayCheck::Unavailable(3, argv.data()),
            "Ombrisk 3D cannot reach the display :9473 (-display): it does not answer.");
  KDisplayCheck::LetGo();
}

// An X server of the test's own that resets when its last client leaves
// (no -noreset, as a bare server started for one program is); stopped at
// the end. Its display is empty when it cannot be started.
class ResettingServer {
 public:
  ResettingServer() {
    int numbers[2];
    if (pipe(numbers) != 0) return;
    const std::string fd = std::to_string(numbers[1]);
    const char* argv[] = {"Xvfb",       "-displayfd", fd.c_str(), "-screen", "0",
                          "640x480x24", "-nolisten",  "tcp",      nullptr};
    // Its output goes nowhere: the test's own may be a pipe read to its end.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "Xvfb", &quiet, nullptr, const_cast<char**>(argv), environ) != 0) {
      pid_ = 0;
    }
    posix_spawn_file_actions_destroy(&quiet);
    close(numbers[1]);
    std::string number;
    char c = 0;
    while (pid_ != 0 && read(numbers[0], &c, 1) == 1 && c != '\n') number += c;
    close(numbers[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~ResettingServer() {
    if (pid_ == 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  ResettingServer(const ResettingServer&) = delete;
  ResettingServer& operator=(const ResettingServer&) = delete;
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = 0;
  std::string display_;
};

// The application connects right after the check, as the program's does:
// the server whose only client the check was takes it and keeps it (it has
// not reset under it), every time.
TEST(KDisplayCheckTest, TheServerTakesTheApplicationRightAfterTheCheck) {
  ResettingServer server;
  if (server.Display().empty()) GTEST_SKIP() << "no Xvfb to start";
  EnvironmentScope scope({{"DISPLAY", server.Display()},
                          {"WAYLAND_DISPLAY", std::nullopt},
                          {"QT_QPA_PLATFORM", "xcb"}});
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    // The server may still be resetting after the round before.
    bool available = false;
    for (int wait = 0; wait < 500 && !available; ++wait) {
      available = KDisplayCheck::Available();
      if (!available) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(available);
    xcb_connection_t* application = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(application), 0);
    // A round trip: a server that reset would have closed the connection.
    xcb_generic_error_t* error = nullptr;
    free(xcb_get_input_focus_reply(application, xcb_get_input_focus(application), &error));
    free(error);
    EXPECT_EQ(xcb_connection_has_error(application), 0);
    KDisplayCheck::LetGo();
    KDisplayCheck::LetGo();
    xcb_disconnect(application);
  }
}

}  // namespace
