// Where the program finds its data, in the build tree's layout (beside the
// program) and the installed one (<prefix>/share/ombrisk3d).

#include "ui/kprogramdata.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

}  // namespace
