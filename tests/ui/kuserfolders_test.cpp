/*
 * Tests how a user's home, documents, data and state folders are worked out from environment
 * variables, the account's home and a user-dirs.dirs file. The tests on the fixture build that
 * environment by hand over a temporary tree and leave the process's own variables alone; the last
 * one changes the real HOME and puts it back. An empty path in a result stands for a folder that
 * could not be settled.
 */
#include "ui/kuserfolders.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The folders of a user: a home with a documents folder and one in
// another language, an account's home elsewhere, another config folder.
class UserFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    // These must exist: a documents folder is reported only when it is on the disk, while the data
    // and state folders expected below are not made here.
    for (const char* folder : {"home/Documents", "home/Dokumente", "home/.config",
                               "account/Documents", "config", "elsewhere/docs"}) {
      fs::create_directories(Root() / folder);
    }
  }
  fs::path Root() const { return root_.path().toStdString(); }
  void UserDirs(const fs::path& config, const std::string& text) const {
    std::ofstream(Root() / config / "user-dirs.dirs") << text;
  }

 private:
  QTemporaryDir root_;
};

TEST_F(UserFoldersTest, FollowTheDesktopsRulesForEveryEnvironment) {
  const fs::path r = Root();
  // This file counts just where XDG_CONFIG_HOME names its folder in full; the case with the
  // relative "config" expects Documents, not Dokumente.
  UserDirs("config",
           "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
           "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  struct Case {
    const char* what;
    std::map<std::string, std::string> variables;
    // Stands in when HOME is unset, relative or the root. It is put to the same test itself, so
    // "/" here leaves no home at all.
    std::string accountHome;
    std::string userDirs;  // home/.config/user-dirs.dirs; empty: none
    // Without a home, data and state can still come from their XDG variables, but documents stays
    // empty.
    fs::path home, documents, data, state;
  };
  const std::string home = (r / "home").string();
  const Case cases[] = {
      {"HOME and nothing else",
       {{"HOME", home}},
       "",
       "",
       r / "home",
       r / "home/Documents",
       r / "home/.local/share",
       r / "home/.local/state"},
      {"a trailing separator",
       {{"HOME", home + "/"}},
       "",
       "",
       r / "home",
       r / "home/Documents",
       r / "home/.local/share",
       r / "home/.local/state"},
      {"user-dirs names a folder in another language",
       {{"HOME", home}},
       "",
       "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
       r / "home",
       r / "home/Dokumente",
       r / "home/.local/share",
       r / "home/.local/state"},
      {"user-dirs names an absolute folder",
       {{"HOME", home}},
       "",
       "XDG_DOCUMENTS_DIR=\"" + (r / "elsewhere/docs").string() + "\"\n",
       r / "home",
       r / "elsewhere/docs",
       r / "home/.local/share",
       r / "home/.local/state"},
      // The home for a folder is how user-dirs turns it off.
      {"user-dirs turns the folder off",
       {{"HOME", home}},
       "",
       "XDG_DOCUMENTS_DIR=\"$HOME/\"\n",
       r / "home",
       {},
       r / "home/.local/share",
       r / "home/.local/state"},
      {"user-dirs names a folder that is not there",
       {{"HOME", home}},
       "",
       "XDG_DOCUMENTS_DIR=\"$HOME/Belgeler\"\n",
       r / "home",
       {},
       r / "home/.local/share",
       r / "home/.local/state"},
      {"XDG_CONFIG_HOME holds user-dirs",
       {{"HOME", home}, {"XDG_CONFIG_HOME", (r / "config").string()}},
       "",
       "",
       r / "home",
       r / "home/Dokumente",
       r / "home/.local/share",
       r / "home/.local/state"},
      {"XDG data and state folders",
       {{"HOME", home},
        {"XDG_DATA_HOME", (r / "data").string()},
        {"XDG_STATE_HOME", (r / "state/").string()}},
       "",
       "",
       r / "home",
       r / "home/Documents",
       r / "data",
       r / "state"},
      {"relative or root XDG folders count for nothing",
       {{"HOME", home},
        {"XDG_DATA_HOME", "data"},
        {"XDG_STATE_HOME", "/"},
        {"XDG_CONFIG_HOME", "config"}},
       "",
       "",
       r / "home",
       r / "home/Documents",
       r / "home/.local/share",
       r / "home/.local/state"},
      // Without HOME, never the root of the file system.
      {"HOME unset: the account's home",
       {},
       (r / "account").string(),
       "",
       r / "account",
       r / "account/Documents",
       r / "account/.local/share",
       r / "account/.local/state"},
      {"HOME empty, the root or relative: the account's home",
       {{"HOME", "/"}},
       (r / "account").string(),
       "",
       r / "account",
       r / "account/Documents",
       r / "account/.local/share",
       r / "account/.local/state"},
      {"HOME relative",
       {{"HOME", "home"}},
       (r / "account").string(),
       "",
       r / "account",
       r / "account/Documents",
       r / "account/.local/share",
       r / "account/.local/state"},
      {"no home at all", {}, "/", "", {}, {}, {}, {}},
      {"a home that is not there",
       {{"HOME", (r / "gone").string()}},
       (r / "gone too").string(),
       "",
       {},
       {},
       {},
       {}},
      {"no home, XDG folders only",
       {{"XDG_DATA_HOME", (r / "data").string()}, {"XDG_STATE_HOME", (r / "state").string()}},
       "",
       "",
       {},
       {},
       r / "data",
       r / "state"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ignored;
    // Most cases share one home, so the file of the one before must not reach the next; with none
    // there the call just does nothing.
    fs::remove(r / "home/.config/user-dirs.dirs", ignored);
    // An empty text leaves the file out altogether instead of writing an empty one.
    if (!c.userDirs.empty()) UserDirs("home/.config", c.userDirs);
    KUserFolders::Environment environment;
    environment.variables = c.variables;
    environment.accountHome = c.accountHome;
    const KUserFolders folders = KUserFolders::Resolve(environment);
    // Paths compare element by element, so home/ and home differ: a trailing separator in HOME
    // must be gone from the result.
    EXPECT_EQ(folders.home, c.home);
    EXPECT_EQ(folders.documents, c.documents);
    EXPECT_EQ(folders.data, c.data);
    EXPECT_EQ(folders.state, c.state);
  }
}

// A file where the documents folder should be is no documents folder, and
// is named as what is in its place, whether the home's Documents or the
// folder user-dirs.dirs names; a folder that is not there at all is
// neither.
TEST_F(UserFoldersTest, AFileInPlaceOfTheDocumentsFolderIsNamed) {
  const fs::path r = Root();
  // A home of its own, because the shared one has a real Documents folder.
  fs::create_directories(r / "plain/.config");
  std::ofstream(r / "plain/Documents") << "not a folder";
  std::ofstream(r / "plain/Papers") << "not a folder either";
  struct Case {
    const char* what;
    std::string userDirs;
    fs::path inTheWay;
  };
  // The first case has no user-dirs.dirs and falls back to Documents in the home. In the last,
  // plain/Documents is still a file, but the folder named in user-dirs.dirs decides, so nothing is
  // in the way.
  const Case cases[] = {
      {"~/Documents a file", "", r / "plain/Documents"},
      {"the named folder a file", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", r / "plain/Papers"},
      {"the named folder not there", "XDG_DOCUMENTS_DIR=\"$HOME/Gone\"\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ignored;
    fs::remove(r / "plain/.config/user-dirs.dirs", ignored);
    if (!c.userDirs.empty()) UserDirs("plain/.config", c.userDirs);
    KUserFolders::Environment environment;
    // With no XDG_CONFIG_HOME the file is looked for in .config under HOME.
    environment.variables = {{"HOME", (r / "plain").string()}};
    const KUserFolders folders = KUserFolders::Resolve(environment);
    // Documents is empty in all three cases, so only the next field tells a file in the way from a
    // folder that is missing.
    EXPECT_EQ(folders.documents, fs::path());
    EXPECT_EQ(folders.documentsInTheWay, c.inTheWay);
  }
}

// The run's HOME, when unset, becomes the account's home, so that the
// libraries the program starts never take the root for it; a usable HOME
// stays as it is.
TEST(UserFoldersRunTest, AnUnsetHomeBecomesTheAccountsHome) {
  const char* saved = std::getenv("HOME");
  // The text is copied since the pointer from getenv may not outlive a change of the variable;
  // later the pointer is just tested for null.
  const std::string keep = saved != nullptr ? saved : "";
  const std::string account = KUserFolders::Environment::Current().accountHome;
  unsetenv("HOME");
  KUserFolders::SetHomeForTheRun();
  const char* set = std::getenv("HOME");
  // The outcome depends on the machine: an account whose home is missing or the root gives nothing
  // usable, and HOME must then stay unset.
  if (fs::is_directory(account) && fs::path(account) != "/") {
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(fs::path(set), fs::path(account).lexically_normal());
  } else {
    EXPECT_EQ(set, nullptr);
  }
  QTemporaryDir own;
  ASSERT_TRUE(own.isValid());
  setenv("HOME", own.path().toUtf8().constData(), 1);
  KUserFolders::SetHomeForTheRun();
  EXPECT_EQ(std::string(std::getenv("HOME")), own.path().toStdString());
  // A HOME that was unset is removed again, not left empty, so later tests find the environment as
  // it was.
  if (saved != nullptr) {
    setenv("HOME", keep.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

}  // namespace
