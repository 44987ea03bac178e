// The run ended by a signal or by the desktop's session: what is kept, and
// what the next start offers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QTest>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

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
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.Signal() != 0; }, kEventMs));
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

  // The recovered scene ended again keeps its name, not a second
  // "(recovered)"; opened, it takes a number beside the first.
  Action(KCommand::CreateBox).Execute();
  KSessionEnd again(State());
  again.EndRun = [](int) {};
  again.SetWindow(window.get());
  EXPECT_EQ(again.KeepWork(), copy);
  prompter.Answer(KPrompter::Yes);
  KSceneRecovery::Offer(*window, State());
  EXPECT_EQ(Scene().GetPath(), (Working() / "Untitled (recovered 2).omb").string());
  EXPECT_EQ(Scene().Objects().Instances().size(), 2u);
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

// A copy that cannot be kept is said on standard error and in the log, with
// the place and the system's reason, and left as a note in the working
// folder that the next start shows in a box (then deletes).
TEST_F(SessionEndTest, ACopyThatCannotBeKeptIsSaidThenAndAtTheNextStart) {
  struct Case {
    const char* what;
    std::function<fs::path()> place;  // the state folder, made as the case has it
    std::string where;                // where the copy could not be kept
    std::string reason;
  };
  std::vector<Case> cases = {
      {"a file in place of the state folder",
       [&] {
         std::ofstream(Home() + "/state-file") << "x";
         return fs::path(Home()) / "state-file";
       },
       Home() + "/state-file", "Not a directory"},
      {"no state folder", [] { return fs::path(); }, "",
       "there is no state folder (the user has no home folder)"},
  };
  if (::geteuid() != 0) {
    cases.push_back({"a state folder the user may not write in",
                     [&] {
                       fs::create_directories(State());
                       fs::permissions(State(), fs::perms::owner_read | fs::perms::owner_exec);
                       return State();
                     },
                     (State() / "Untitled (recovered).omb").string(), "Permission denied"});
  }
  Action(KCommand::CreateBox).Execute();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    const fs::path folder = c.place();
    KSessionEnd session(folder);
    session.EndRun = [](int) {};
    session.SetWindow(window.get());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(session.KeepWork(), fs::path());
    const std::string said = ::testing::internal::GetCapturedStderr();
    const std::string in = c.where.empty() ? "" : " in '" + c.where + "'";
    const std::string problem = "The file cannot be written: " + c.reason + ".";
    EXPECT_NE(said.find("ombrisk3d: the modified scene (a scene without a name) could not be kept" +
                        in + ": " + problem + "\n"),
              std::string::npos)
        << said;
    const std::vector<std::string> lines = log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "KSceneRecovery::Keep The modified scene (a scene without a name) could "
                        "not be kept" +
                            in + ": " + problem),
              lines.end());
    const std::vector<fs::path> notes = KSceneRecovery::Notes(Working());
    ASSERT_EQ(notes.size(), 1u);

    prompter.Answer(KPrompter::Ok);
    KSceneRecovery::Offer(*window, folder);
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].message.caption, "Error");
    EXPECT_EQ(prompter.asked[0].message.text,
              "The modified scene (a scene without a name) could not be kept when the program "
              "was ended.\n" +
                  problem + (c.where.empty() ? "" : "\n" + c.where));
    prompter.asked.clear();
    EXPECT_TRUE(KSceneRecovery::Notes(Working()).empty());
    std::error_code ignored;
    fs::permissions(State(), fs::perms::owner_all, ignored);
    fs::remove_all(State(), ignored);
    fs::remove(Home() + "/state-file", ignored);
  }
  EXPECT_TRUE(Scene().IsModified());
}

// What a run cut short left in the state folder (the temporary file of a
// copy, a claimed name that never got its copy) is cleared at the next
// start, without a question; a copy still being written (its files held)
// and a whole copy stay, and only the whole copy is offered.
TEST_F(SessionEndTest, WhatARunCutShortLeftIsClearedAtTheNextStart) {
  fs::create_directories(State());
  const auto make = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(State() / name) << bytes;
    // Made by an earlier run.
    fs::last_write_time(State() / name, fs::file_time_type::clock::now() - std::chrono::hours(1));
    return State() / name;
  };
  const fs::path temporary = make("Untitled (recovered).omb.~AbC123", "");
  const fs::path claim = make("tower (recovered 2).omb", "");
  const fs::path written = make("tower (recovered 3).omb.~Zz9yX8", "part of a copy");
  const fs::path copy = make("tower (recovered).omb", "a whole copy");
  const fs::path log = make("Ombrisk20240307.log", "");
  // A program that ends meanwhile holds its claim and its temporary file.
  const fs::path held = make("tower (recovered 3).omb", "");
  const int holding[2] = {::open(held.c_str(), O_RDONLY), ::open(written.c_str(), O_RDONLY)};
  for (const int fd : holding) ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  const std::vector<fs::path> kept = {copy};
  EXPECT_EQ(KSceneRecovery::Kept(State()), kept);

  prompter.Answer(KPrompter::No);
  KSceneRecovery::Offer(*window, State());
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].message.text, KSceneRecovery::QuestionText(copy));
  for (const fs::path& gone : {temporary, claim, copy}) EXPECT_FALSE(fs::exists(gone)) << gone;
  for (const fs::path& stays : {held, written, log}) EXPECT_TRUE(fs::exists(stays)) << stays;
  for (const int fd : holding) ::close(fd);
}

}  // namespace
