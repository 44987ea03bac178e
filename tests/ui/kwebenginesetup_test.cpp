/*
 * Tests the set-up of the web engine and the movie player that runs on it: the Chromium flags and
 * log categories, which runtime messages count as failures, and where the player's module is
 * looked for. A player that cannot be made is checked by a null result together with one captured
 * log line. The flags and the module's path are shared by the whole process, so the tests that set
 * them restore or clear them.
 */
#include "ui/kwebenginesetup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QLoggingCategory>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/logcapture.h"
#include "ui/kprogramdata.h"
#include "ui/kwebplayermodule.h"
#include "ui/preview/kwebmovieplayer.h"

namespace {

TEST(KWebEngineSetupTest, AddsTheBlocklistFlagOnceAndKeepsOtherFlags) {
  const char* saved = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
  const std::string keep = saved != nullptr ? saved : "";
  struct Case {
    const char* before;  // null: unset
    std::string after;
  };
  const Case cases[] = {
      {nullptr, "--ignore-gpu-blocklist"},
      {"", "--ignore-gpu-blocklist"},
      {"--enable-logging", "--enable-logging --ignore-gpu-blocklist"},
      {"--ignore-gpu-blocklist --x", "--ignore-gpu-blocklist --x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before ? c.before : "unset");
    if (c.before == nullptr) {
      unsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    } else {
      setenv("QTWEBENGINE_CHROMIUM_FLAGS", c.before, 1);
    }
    // The second call must leave the flag as the first one set it, not add it again.
    KWebEngineSetup::PrepareApplication();
    KWebEngineSetup::PrepareApplication();
    EXPECT_EQ(std::string(std::getenv("QTWEBENGINE_CHROMIUM_FLAGS")), c.after);
  }
  // The engine's description of its set-up stays off standard error; its
  // warnings do not.
  const QLoggingCategory context("qt.webenginecontext");
  EXPECT_FALSE(context.isInfoEnabled());
  EXPECT_FALSE(context.isDebugEnabled());
  EXPECT_TRUE(context.isWarningEnabled());
  const char* sandbox = std::getenv("QTWEBENGINE_DISABLE_SANDBOX");
  // Checked both ways: the variable is "1" for the superuser, under whom Chromium's sandbox does
  // not run, and is not "1" for others.
  EXPECT_EQ(sandbox != nullptr && std::string(sandbox) == "1", ::geteuid() == 0);
  if (saved != nullptr) {
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", keep.c_str(), 1);
  } else {
    unsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  }
}

TEST(KWebMoviePlayerTest, TheRuntimesErrorsAndLoadFailuresAreFailures) {
  // The start of the text decides: "a scene error: in the middle" is no failure although it holds
  // the words of one, nor is "scene note:".
  const std::pair<const char*, bool> cases[] = {
      {"scene error: record 3 at byte 12: cut", true},
      {"stage3D error: no context", true},
      {"initialize error: no Stage3D context", true},
      {"load failed: TypeError: x", true},
      {"stage3D ready", false},
      {"frame presented", false},
      {"scene note: group 5 is its own ancestor", false},
      {"link refused: instance 2: javascript", false},
      {"textures decoded: 1 of 2", false},
      {"a scene error: in the middle", false},
  };
  for (const auto& [text, failure] : cases) {
    EXPECT_EQ(KWebMoviePlayer::IsFailure(text), failure) << text;
  }
}

TEST(KWebMoviePlayerTest, WithoutThePlayersFilesNoPlayerIsMade) {
  LogCapture log;
  EXPECT_EQ(KWebMoviePlayer::Create(nullptr, "/nonexistent/ruffle"), nullptr);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("KWebMoviePlayer::Create no player in /nonexistent/ruffle"),
            std::string::npos);
}

// The program's own module is found beside it in the build tree and under
// the install prefix's library folder once installed.
TEST(KWebPlayerModuleTest, TheModuleIsFoundBesideTheProgramOrWhereItIsInstalled) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                     ("kwebplayermodule_test_" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  const std::filesystem::path bin = root / "usr/bin";
  // The module folder is given relative to the program's, so the joined path is normalized before
  // its last name is read.
  const std::filesystem::path modules =
      (bin / KProgramData::kInstalledModuleFolder).lexically_normal();
  std::filesystem::create_directories(bin);
  std::filesystem::create_directories(modules);
  // With neither file there, the place beside the program is named; the next step writes just the
  // installed one, and the answer moves to it.
  EXPECT_EQ(KProgramData::FindFrom(bin, KWebPlayerModule::kFileName,
                                   KProgramData::kInstalledModuleFolder),
            bin / KWebPlayerModule::kFileName);
  std::ofstream(modules / KWebPlayerModule::kFileName) << "module";
  EXPECT_EQ(KProgramData::FindFrom(bin, KWebPlayerModule::kFileName,
                                   KProgramData::kInstalledModuleFolder),
            modules / KWebPlayerModule::kFileName);
  // <prefix>/<libdir>/ombrisk3d: a folder of the program's own, not the
  // data's.
  EXPECT_EQ(modules.filename(), "ombrisk3d");
  EXPECT_NE(modules, (bin / KProgramData::kInstalledFolder).lexically_normal());
  std::filesystem::remove_all(root);
}

TEST(KWebPlayerModuleTest, AModuleThatCannotBeLoadedMakesNoPlayerAndIsLogged) {
  LogCapture log;
  KWebPlayerModule::SetPath("/nonexistent/ombrisk3d-preview.so");
  EXPECT_EQ(KWebPlayerModule::CreatePlayer(nullptr), nullptr);
  // Cleared before the assertion below, which would leave the test early and hand the bad path on
  // to later ones.
  KWebPlayerModule::SetPath({});
  ASSERT_EQ(log.Lines().size(), 1u);
  // The match ends at the colon because the reason after it can vary with the system.
  EXPECT_NE(log.Lines()[0].find(
                "KWebPlayerModule::CreatePlayer cannot load /nonexistent/ombrisk3d-preview.so: "),
            std::string::npos)
      << log.Lines()[0];
}

}  // namespace
