#include "core/klog.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/klogrepeats.h"

namespace {

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("klog_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    SetLogFolder(dir_.string());
    SetLogClock([this] { return now_; });
    now_ = {};
    now_.tm_year = 2024 - 1900;
    now_.tm_mon = 2;
    now_.tm_mday = 7;
    now_.tm_hour = 9;
    now_.tm_min = 5;
    now_.tm_sec = 3;
  }
  void TearDown() override {
    SetLogFolder("");
    SetLogClock(nullptr);
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(dir_);
  }
  std::string Contents(const std::string& name = "Ombrisk20240307.log") {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path dir_;
  std::tm now_{};
};

TEST_F(LogTest, LinesHaveTheTimeTheTextAndCrLf) {
  WriteErrorLog("KBox Error during saving file (3)");
  WriteErrorLog("count %d of %s", 7, "faces");
  EXPECT_EQ(Contents(),
            "09:05:03 KBox Error during saving file (3)\r\n"
            "09:05:03 count 7 of faces\r\n");
}

TEST_F(LogTest, FileNameFollowsTheDate) {
  now_.tm_year = 2026 - 1900;
  now_.tm_mon = 11;
  now_.tm_mday = 31;
  WriteErrorLog("x");
  EXPECT_EQ(Contents("Ombrisk20261231.log"), "09:05:03 x\r\n");
  EXPECT_EQ(GetLogFileName(now_), "Ombrisk20261231.log");
}

TEST_F(LogTest, TextIsCutAfter1024Bytes) {
  std::string text(2000, 'a');
  WriteErrorLog("%s", text.c_str());
  std::string line = Contents();
  ASSERT_EQ(line.size(), 9u + 1024u + 2u);
  EXPECT_EQ(line.substr(9, 1024), std::string(1024, 'a'));
  EXPECT_EQ(line.substr(1033), "\r\n");
}

TEST_F(LogTest, TextEndingInCrLfLeavesAnEmptyLine) {
  WriteErrorLog("done\r\n");
  EXPECT_EQ(Contents(), "09:05:03 done\r\n\r\n");
}

// A line the log cannot write is said on standard error instead, after
// the first loss's where and why (said once a folder), and the next line
// goes where the log can write. Each case stands for a way the state
// folder fails: a folder the user may not write in (a missing one for the
// superuser, who writes anywhere), a file where the folder should be, and
// a full disk (the log file a link to /dev/full, which takes no byte).
TEST_F(LogTest, ALineTheLogCannotWriteIsSaidOnStandardError) {
  const bool root = ::geteuid() == 0;
  const std::filesystem::path log = dir_ / "Ombrisk20240307.log";
  struct Case {
    const char* what;
    std::function<std::filesystem::path()> breakIt;  // the log's path as said
    std::string reason;
  };
  const Case cases[] = {
      {"an unwritable folder",
       [&] {
         if (root) {
           SetLogFolder((dir_ / "missing").string());
           return dir_ / "missing/Ombrisk20240307.log";
         }
         std::filesystem::permissions(
             dir_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
         return log;
       },
       root ? std::strerror(ENOENT) : std::strerror(EACCES)},
      {"a file where the folder should be",
       [&] {
         std::ofstream(dir_ / "state") << "x";
         SetLogFolder((dir_ / "state").string());
         return dir_ / "state/Ombrisk20240307.log";
       },
       std::strerror(ENOTDIR)},
      {"a full disk",
       [&] {
         std::filesystem::create_symlink("/dev/full", log);
         return log;
       },
       std::strerror(ENOSPC)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    SetLogFolder(dir_.string());
    const std::filesystem::path where = c.breakIt();
    ::testing::internal::CaptureStderr();
    WriteErrorLog("KSceneRecovery::Keep Can not keep '%s'", "a.omb");
    WriteErrorLog("lost again");
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "ombrisk3d: the log cannot be written to " + where.string() + ": " + c.reason +
                        "\n"
                        "ombrisk3d: log: KSceneRecovery::Keep Can not keep 'a.omb'\n"
                        "ombrisk3d: log: lost again\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "missing")) << "no folder is made for the log";
    std::error_code error;
    EXPECT_TRUE(std::filesystem::is_symlink(where) || !std::filesystem::exists(where, error))
        << "no log file is made";

    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
    std::filesystem::remove(log);
    SetLogFolder(dir_.string());
    ::testing::internal::CaptureStderr();
    WriteErrorLog("kept");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Contents(), "09:05:03 kept\r\n");
  }
}

// Without a folder at all (a user without a home) no line goes into a
// file, not even in the current directory: the lines go to standard error,
// after why, said once.
TEST_F(LogTest, WithoutAFolderTheLinesGoToStandardErrorAfterWhy) {
  const std::filesystem::path started = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  SetNoLogFolder("the user has no home folder");
  ::testing::internal::CaptureStderr();
  WriteErrorLog("lost");
  WriteErrorLog("lost again");
  const std::string said = ::testing::internal::GetCapturedStderr();
  std::filesystem::current_path(started);
  EXPECT_EQ(said,
            "ombrisk3d: the log cannot be written: the user has no home folder\n"
            "ombrisk3d: log: lost\n"
            "ombrisk3d: log: lost again\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
  SetLogFolder(dir_.string());
  WriteErrorLog("kept");
  EXPECT_EQ(Contents(), "09:05:03 kept\r\n");
}

// Two processes writing the same day's log at once, as two windows ending
// together do: every line is whole and starts with its time, and each
// process's lines are there, in its order. The lines are long, so that a
// line written in pieces would be torn among the other process's.
TEST_F(LogTest, LinesOfTwoProcessesWritingAtOnceAreWhole) {
  constexpr int kLines = 10000;
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  std::vector<pid_t> writers;
  for (const char name : {'a', 'b'}) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(start[1]);
      char go = 0;
      // Both start when the test closes the pipe.
      [[maybe_unused]] const ssize_t got = ::read(start[0], &go, 1);
      const std::string padding(200 + (name - 'a') * 300, name);
      for (int i = 0; i < kLines; ++i) WriteErrorLog("%c %d %s", name, i, padding.c_str());
      ::_exit(0);
    }
    writers.push_back(pid);
  }
  ::close(start[0]);
  ::close(start[1]);
  for (const pid_t pid : writers) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string log = Contents();
  const std::regex whole(R"(09:05:03 ([ab]) ([0-9]+) (a{200}|b{500}))");
  int next[2] = {0, 0};
  int torn = 0;
  int outOfOrder = 0;
  std::size_t at = 0;
  for (std::size_t end; (end = log.find("\r\n", at)) != std::string::npos; at = end + 2) {
    std::smatch match;
    const std::string line = log.substr(at, end - at);
    if (!std::regex_match(line, match, whole) || match[3].str()[0] != match[1].str()[0]) {
      if (++torn <= 3) ADD_FAILURE() << "a torn line: " << line.substr(0, 80);
      continue;
    }
    const int writer = match[1].str()[0] - 'a';
    const int number = std::stoi(match[2].str());
    if (number != next[writer]) ++outOfOrder;
    next[writer] = number + 1;
  }
  EXPECT_EQ(at, log.size()) << "the log ends inside a line";
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(outOfOrder, 0) << "lines lost or out of their order";
  EXPECT_EQ(next[0], kLines);
  EXPECT_EQ(next[1], kLines);
}

// Inside a scope each kind of line (its text, numbers aside) is written once
// as it comes and its count follows when the scope ends; nothing is held
// back outside a scope.
TEST_F(LogTest, ARepeatedKindIsWrittenOnceAndCountedAtTheEndOfItsScope) {
  {
    KLogRepeats repeats;
    for (int i = 0; i < 100000; ++i) WriteErrorLog("KScene::Load skipping chunk");
    for (int i = 0; i < 3; ++i) WriteErrorLog("object %#x dropped", 0xABC0 + i);
    WriteErrorLog("object %d dropped", 12);
    WriteErrorLog("%s", "first");
    WriteErrorLog("%s", "second");
    WriteErrorLog("%s", "first");
    {
      KLogRepeats inner;
      WriteErrorLog("inner");
      WriteErrorLog("inner");
    }
    WriteErrorLog("once");
  }
  WriteErrorLog("after");
  WriteErrorLog("after");
  EXPECT_EQ(Contents(),
            "09:05:03 KScene::Load skipping chunk\r\n"
            "09:05:03 object 0xabc0 dropped\r\n"
            "09:05:03 first\r\n"
            "09:05:03 second\r\n"
            "09:05:03 inner\r\n"
            "09:05:03 inner (2 times in all)\r\n"
            "09:05:03 once\r\n"
            "09:05:03 KScene::Load skipping chunk (100000 times in all)\r\n"
            "09:05:03 object 0xabc0 dropped (4 times in all)\r\n"
            "09:05:03 first (2 times in all)\r\n"
            "09:05:03 after\r\n"
            "09:05:03 after\r\n");
}

}  // namespace
