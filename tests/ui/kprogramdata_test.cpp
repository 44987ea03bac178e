// Where the program finds its data, in the build tree's layout (beside the
// program) and the installed one (<prefix>/share/ombrisk3d).

#include "ui/kprogramdata.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/klog.h"

namespace {

namespace fs = std::filesystem;

TEST(KProgramDataTest, FindsTheDataBesideTheProgramOrWhereItWasInstalled) {
  struct Case {
    const char* what;
    bool beside;
    bool installed;
    bool expectInstalled;
  };
  const std::vector<Case> cases = {
      {"beside only (the build tree)", true, false, false},
      {"installed only", false, true, true},
      {"both: the build tree's wins", true, true, false},
      {"neither: named as beside the program", false, false, false},
  };
  for (const Case& c : cases) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const fs::path prefix = folder.path().toStdString();
    const fs::path program = prefix / "bin";
    fs::create_directories(program);
    const fs::path beside = program / "manual/index.html";
    const fs::path installed = prefix / "share/ombrisk3d/manual/index.html";
    for (const auto& [wanted, path] : {std::pair{c.beside, beside}, {c.installed, installed}}) {
      if (!wanted) continue;
      fs::create_directories(path.parent_path());
      std::ofstream(path) << "<html></html>";
    }
    const fs::path found = KProgramData::FindFrom(program, "manual/index.html");
    EXPECT_EQ(found, c.expectInstalled ? installed : beside) << c.what;
    // A folder is found as a file is.
    if (c.installed && !c.beside) {
      EXPECT_EQ(KProgramData::FindFrom(program, "manual"), installed.parent_path()) << c.what;
    }
  }
}

// A state folder that cannot be made loses the log, and the loss is said
// with the system's own reason for the folder, not as a missing file. The
// place of each case cannot be made for its own reason: a file in the way,
// a folder the user may not write in (not for the superuser, who writes
// anywhere), and the kernel's own file system, where nobody makes folders.
TEST(KProgramDataTest, ALogFolderThatCannotBeMadeIsSaidWithTheSystemsReason) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const fs::path root = home.path().toStdString();
  std::ofstream(root / "a file") << "x";
  fs::create_directories(root / "locked");
  fs::permissions(root / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  struct Case {
    const char* what;
    fs::path stateHome;
  };
  std::vector<Case> cases = {{"a file in the way", root / "a file/state"},
                             {"the kernel's file system", "/sys/ombrisk3d-state"}};
  if (::geteuid() != 0) cases.push_back({"a folder the user may not write", root / "locked/state"});
  const char* before = std::getenv("XDG_STATE_HOME");
  const std::string saved = before != nullptr ? before : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The reason the system gives for the place itself.
    errno = 0;
    ASSERT_NE(::mkdir(c.stateHome.c_str(), 0700), 0);
    const std::string reason = std::strerror(errno);
    ASSERT_NE(errno, ENOENT);
    ::setenv("XDG_STATE_HOME", c.stateHome.c_str(), 1);
    ::testing::internal::CaptureStderr();
    KProgramData::UseStateFolderForTheLog();
    WriteErrorLog("lost");
    const std::string said = ::testing::internal::GetCapturedStderr();
    const std::string log = (c.stateHome / "ombrisk3d").string() + "/Ombrisk";
    EXPECT_EQ(said.rfind("ombrisk3d: the log cannot be written to " + log, 0), 0u) << said;
    EXPECT_NE(said.find(".log: " + reason + "\n"), std::string::npos) << said;
    EXPECT_NE(said.find("\nombrisk3d: log: lost\n"), std::string::npos)
        << "the line itself: " << said;
  }
  if (before != nullptr)
    ::setenv("XDG_STATE_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_STATE_HOME");
  SetLogFolder("");
  fs::permissions(root / "locked", fs::perms::owner_all);
}

}  // namespace
