// The display check at start, over the environment a program may be
// started with: no display named, a display that does not answer, a
// compositor's socket that answers, a platform that needs no display.

#include "platform/kdisplaycheck.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QTemporaryDir>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/ownxserver.h"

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

// What the check says, and what reaches standard error meanwhile.
std::pair<std::string, std::string> WordsAndErrors() {
  // A file in memory alone, which leaves nothing behind.
  const int file = memfd_create("standard error", MFD_CLOEXEC);
  if (file < 0) return {"(no file for standard error)", ""};
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  dup2(file, STDERR_FILENO);
  const std::string words = KDisplayCheck::Unavailable();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::string errors;
  char block[256];
  for (ssize_t n = pread(file, block, sizeof block, 0); n > 0;
       n = pread(file, block, sizeof block, static_cast<off_t>(errors.size())))
    errors.append(block, static_cast<std::size_t>(n));
  close(file);
  return {words, errors};
}

// An X server that answers but refuses the program (no cookie, as after
// sudo to another account or with a lost XAUTHORITY, or a wrong one) is
// said to refuse it, with the reason the server gave, and nothing else of
// it reaches standard error; with its cookie it answers. A name that is no
// display name is said to be none, beside a display that does not answer
// each with its own words, and so is a compositor's name too long for a
// socket.
TEST(KDisplayCheckTest, ADisplayThatRefusesOrIsNoNameIsSaidSo) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string runtime = folder.path().toStdString();
  const std::string cookie = OwnXServer::Cookie();
  const std::string server = runtime + "/server", none = runtime + "/none",
                    wrong = runtime + "/wrong";
  ASSERT_TRUE(OwnXServer::WriteAuthority(server, cookie));
  ASSERT_TRUE(OwnXServer::WriteAuthority(none, ""));
  ASSERT_TRUE(OwnXServer::WriteAuthority(wrong, OwnXServer::Cookie()));
  const OwnXServer x(false, server);
  if (x.Display().empty()) GTEST_SKIP() << "no Xvfb to start";
  const std::string named = "the display " + x.Display() + " \\(DISPLAY\\)";
  // The server's words for a client without a cookie differ between its
  // versions ("No protocol specified" before 21.1).
  const std::string noCookie =
      "(Authorization required, but no authorization protocol "
      "specified|No protocol specified)";
  const std::string longName(120, 'w');
  struct Case {
    const char* what;
    std::optional<std::string> display;
    std::string authority;
    std::optional<std::string> wayland;
    std::string words;  // a pattern (ECMAScript)
  };
  const std::vector<Case> cases = {
      {"no cookie", x.Display(), none, std::nullopt,
       "Ombrisk 3D cannot reach " + named + ": it refuses the connection \\(" + noCookie +
           "\\)\\."},
      {"a wrong cookie", x.Display(), wrong, std::nullopt,
       "Ombrisk 3D cannot reach " + named +
           ": it refuses the connection \\(Invalid MIT-MAGIC-COOKIE-1 key\\)\\."},
      {"the cookie", x.Display(), server, std::nullopt, ""},
      {"no display name", "garbage:::", server, std::nullopt,
       "Ombrisk 3D cannot reach the display garbage::: \\(DISPLAY\\): it is no display "
       "name\\."},
      {"a refusing server beside a compositor that is not there", x.Display(), none, "wayland-gone",
       "Ombrisk 3D cannot reach the Wayland display wayland-gone \\(WAYLAND_DISPLAY\\), "
       "which does not answer, or " +
           named + ", which refuses the connection \\(" + noCookie + "\\)\\."},
      {"no display name beside a server that is not there", ":9473", server, longName,
       "Ombrisk 3D cannot reach the Wayland display " + longName +
           " \\(WAYLAND_DISPLAY\\), which is no display name, or the display :9473 "
           "\\(DISPLAY\\), which does not answer\\."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EnvironmentScope scope({{"DISPLAY", c.display},
                            {"XAUTHORITY", c.authority},
                            {"WAYLAND_DISPLAY", c.wayland},
                            {"XDG_RUNTIME_DIR", runtime},
                            {"QT_QPA_PLATFORM", std::nullopt}});
    const auto [words, errors] = WordsAndErrors();
    EXPECT_TRUE(std::regex_match(words, std::regex(c.words))) << words;
    EXPECT_EQ(errors, "");
    KDisplayCheck::LetGo();
  }
}

// A compositor's socket that the account may not reach (sudo to another
// account, the first one's WAYLAND_DISPLAY kept) refuses the program with
// the system's reason. An account that reaches every file (root) cannot
// see it.
TEST(KDisplayCheckTest, ACompositorThatTheAccountMayNotReachRefusesIt) {
  if (geteuid() == 0) GTEST_SKIP() << "root reaches every socket";
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string runtime = folder.path().toStdString();
  ASSERT_EQ(mkdir((runtime + "/closed").c_str(), 0700), 0);
  ListeningSocket compositor(runtime + "/closed/wayland-0");
  ASSERT_TRUE(compositor.Listening());
  ASSERT_EQ(chmod((runtime + "/closed").c_str(), 0), 0);
  EnvironmentScope scope({{"DISPLAY", std::nullopt},
                          {"WAYLAND_DISPLAY", runtime + "/closed/wayland-0"},
                          {"QT_QPA_PLATFORM", std::nullopt}});
  EXPECT_EQ(KDisplayCheck::Unavailable(),
            "Ombrisk 3D cannot reach the Wayland display " + runtime +
                "/closed/wayland-0 (WAYLAND_DISPLAY): it refuses the connection (" +
                std::strerror(EACCES) + ").");
  chmod((runtime + "/closed").c_str(), 0700);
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

// The application connects right after the check, as the program's does:
// the server whose only client the check was takes it and keeps it (it has
// not reset under it), every time.
TEST(KDisplayCheckTest, TheServerTakesTheApplicationRightAfterTheCheck) {
  const OwnXServer server(true);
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
