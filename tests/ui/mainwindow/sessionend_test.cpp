// The run ended by a signal or by the desktop's session: what is kept, and
// what the next start offers.
#include <gtest/gtest.h>

#include <QTest>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "mainwindowfixture.h"
#include "support/logcapture.h"
#include "ui/kscenerecovery.h"
#include "ui/ksessionend.h"

namespace {

namespace fs = std::filesystem;

class SessionEndTest : public MainWindowTest {
 protected:
  fs::path State() const { return fs::path(Home()) / "state/ombrisk3d"; }
  fs::path Working() const { return window->Host().Folders().documents; }
  fs::path SettingsFile() const { return Working() / "Ombrisk3D.xml"; }
};

// SIGTERM with a modified scene that has no name: the handler only writes
// into the pipe; the window's thread writes the settings, keeps the scene
// in the state folder, names it in the log and ends the run with 128 + 15.
// The scene in the window stays as it was. The next start offers the copy:
// Yes opens it from the working folder, where it is an ordinary document.
TEST_F(SessionEndTest, SigtermKeepsTheModifiedSceneAndTheNextStartOffersIt) {
  LogCapture log;
  Action(KCommand::CreateBox).Execute();
  ASSERT_TRUE(Scene().IsModified());
  ASSERT_FALSE(fs::exists(SettingsFile()));
  int ended = 0;
  {
    KSessionEnd session(State());
    session.EndRun = [&](int status) { ended = status; };
    session.SetWindow(window.get());
    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.Signal() != 0; }, 10000));
    EXPECT_EQ(session.Signal(), SIGTERM);
  }
  EXPECT_EQ(ended, 128 + SIGTERM);
  const fs::path copy = State() / "Untitled (recovered).omb";
  ASSERT_TRUE(fs::is_regular_file(copy));
  EXPECT_TRUE(fs::is_regular_file(SettingsFile()));
  const std::vector<std::string> lines = log.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "KSceneRecovery::Keep The modified scene (a scene without a name) was kept "
                      "in '" +
                          copy.string() + "'"),
            lines.end());
  EXPECT_TRUE(Scene().IsModified());
  EXPECT_EQ(Scene().GetPath(), "");

  // The next start.
  window->Host().Scene()->ClearModified();
  window.reset();
  window = KProgram::CreateMainWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(KSceneRecovery::Kept(State()), std::vector<fs::path>{copy});
  prompter.Answer(KPrompter::Yes);
  KSceneRecovery::Offer(*window, State());
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].message.text, KSceneRecovery::QuestionText(copy));
  EXPECT_EQ(prompter.asked[0].message.buttons, KPrompter::Yes | KPrompter::No);
  EXPECT_EQ(Scene().GetPath(), (Working() / "Untitled (recovered).omb").string());
  EXPECT_EQ(Scene().Objects().Instances().size(), 1u);
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_TRUE(KSceneRecovery::Kept(State()).empty());
}

// A named scene is kept under its own name, a second copy beside the first
// under a number; No deletes a copy, and a scene without changes keeps
// nothing. The session that may ask asks as closing the window does, and a
// Cancel stops the logout.
TEST_F(SessionEndTest, CopiesAreNamedAfterTheSceneAndTheSessionAsksWhenItMay) {
  const std::string named = Home() + "/tower.omb";
  Action(KCommand::CreateBox).Execute();
  ASSERT_TRUE(Scene().SaveAs(named));
  KSessionEnd session(State());
  session.EndRun = [](int) {};
  session.SetWindow(window.get());
  EXPECT_EQ(session.KeepWork(), fs::path());
  Action(KCommand::CreateBox).Execute();
  EXPECT_EQ(session.KeepWork(), State() / "tower (recovered).omb");
  EXPECT_EQ(session.KeepWork(), State() / "tower (recovered 2).omb");
  EXPECT_EQ(Scene().GetPath(), named);
  EXPECT_TRUE(Scene().IsModified());

  prompter.Answer(KPrompter::Cancel);
  EXPECT_FALSE(session.CommitData(true));
  EXPECT_TRUE(Scene().IsModified());
  prompter.Answer(KPrompter::Yes);
  EXPECT_TRUE(session.CommitData(true));
  EXPECT_FALSE(Scene().IsModified());
  EXPECT_TRUE(fs::is_regular_file(SettingsFile()));
  // Not allowed to ask, with nothing changed: nothing more is kept.
  EXPECT_TRUE(session.CommitData(false));
  EXPECT_EQ(KSceneRecovery::Kept(State()).size(), 2u);

  prompter.Answer(KPrompter::No);
  prompter.Answer(KPrompter::No);
  KSceneRecovery::Offer(*window, State());
  EXPECT_TRUE(KSceneRecovery::Kept(State()).empty());
  EXPECT_EQ(Scene().GetPath(), named);
}

// The session asked, the user chose not to save, and the session then ends
// the program (its Quit): the loop ends without the window closing, which
// would ask again, and the scene the user let go is not kept.
TEST_F(SessionEndTest, TheSessionsQuitAfterItsQuestionEndsTheRunWithoutAskingAgain) {
  Action(KCommand::CreateBox).Execute();
  KSessionEnd session(State());
  int ended = -1;
  session.EndRun = [&](int status) { ended = status; };
  session.SetWindow(window.get());
  prompter.Answer(KPrompter::No);
  ASSERT_TRUE(session.CommitData(true));
  EXPECT_FALSE(session.Ended());
  QEvent quit(QEvent::Quit);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
  EXPECT_EQ(ended, 0);
  EXPECT_TRUE(session.Ended());
  EXPECT_EQ(prompter.asked.size(), 1u);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(KSceneRecovery::Kept(State()).empty());
  EXPECT_TRUE(fs::is_regular_file(SettingsFile()));
}

}  // namespace
