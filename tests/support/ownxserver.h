#pragma once

// An X server of the test's own (Xvfb, one screen) on a display it picks,
// stopped at the end. It resets when its last client leaves, as a bare
// server started for one program does, or stays up (-noreset); given an
// authority file it lets in only the clients that give a cookie of that
// file (-auth). Its display is empty when it cannot be started.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern char** environ;

class OwnXServer {
 public:
  explicit OwnXServer(bool resets, const std::string& authority = {}) {
    int numbers[2];
    if (pipe(numbers) != 0) return;
    const std::string fd = std::to_string(numbers[1]);
    std::vector<const char*> argv = {"Xvfb", "-displayfd", fd.c_str(),  "-screen",
                                     "0",    "640x480x24", "-nolisten", "tcp"};
    if (!resets) argv.push_back("-noreset");
    if (!authority.empty()) {
      argv.push_back("-auth");
      argv.push_back(authority.c_str());
    }
    argv.push_back(nullptr);
    // Its output goes nowhere: the test's own may be a pipe read to its end.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "Xvfb", &quiet, nullptr, const_cast<char**>(argv.data()), environ) !=
        0) {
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
  ~OwnXServer() {
    if (pid_ == 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  OwnXServer(const OwnXServer&) = delete;
  OwnXServer& operator=(const OwnXServer&) = delete;
  const std::string& Display() const { return display_; }

  // A fresh cookie of 16 bytes.
  static std::string Cookie() {
    std::random_device random;
    std::string cookie(16, '\0');
    for (char& c : cookie) c = static_cast<char>(random());
    return cookie;
  }
  // Writes an authority file that holds the MIT-MAGIC-COOKIE-1 cookie for
  // every display and address, or no entry at all for an empty cookie.
  static bool WriteAuthority(const std::string& path, const std::string& cookie) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!cookie.empty()) {
      // Each field after its length in two bytes, high byte first: the
      // family (any), address and display number (empty: any), the
      // protocol's name and its data.
      const auto field = [&out](const std::string& bytes) {
        out.put(static_cast<char>(bytes.size() >> 8)).put(static_cast<char>(bytes.size() & 0xFF));
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      };
      out.put('\xFF').put('\xFF');
      field("");
      field("");
      field("MIT-MAGIC-COOKIE-1");
      field(cookie);
    }
    return static_cast<bool>(out.flush());
  }

 private:
  pid_t pid_ = 0;
  std::string display_;
};
