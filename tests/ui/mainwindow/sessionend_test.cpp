// The run ended by a signal or by the desktop's session: what is kept, and
// what the next start offers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QDateTime>
#include <QLocale>
#include <QTest>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <utility>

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
  // The working folder as the words name it.
  std::string WorkingShown() const { return Working().parent_path().string(); }
  fs::path SettingsFile() const { return Working() / "Ombrisk3D.xml"; }

  // The window of the next start, made as the program makes it.
  void NextStart() {
    if (window->Host().Scene() != nullptr) window->Host().Scene()->ClearModified();
    window.reset();
    window = KProgram::CreateMainWindow();
    ASSERT_NE(window, nullptr);
  }

  // Copies kept by programs ended at one moment, one copy per stem given
  // ("" for a scene never saved): the k-th holds k boxes. The copies, as
  // the state folder has them.
  std::vector<fs::path> KeepCopies(const std::vector<std::string>& stems) {
    std::vector<fs::path> copies;
    for (const std::string& stem : stems) {
      if (!stem.empty() && Scene().GetPath() != Home() + "/" + stem + ".omb")
        EXPECT_TRUE(Scene().SaveAs(Home() + "/" + stem + ".omb"));
      Action(KCommand::CreateBox).Execute();
      copies.push_back(KSceneRecovery::Keep(*window, State()));
      EXPECT_FALSE(copies.back().empty());
    }
    // Ended together: the copies' times are the same.
    const fs::file_time_type moment = fs::last_write_time(copies[0]);
    for (const fs::path& copy : copies) fs::last_write_time(copy, moment);
    return copies;
  }

  // A copy as the question names it: its file's name, when it was kept (in
  // the user's locale) and its objects.
  static std::string Listed(const fs::path& copy, int objects) {
    const auto kept = std::chrono::file_clock::to_sys(fs::last_write_time(copy));
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(kept.time_since_epoch()).count());
    return copy.filename().string() + " (kept " +
           QLocale().toString(time, QLocale::ShortFormat).toStdString() + ", " +
           std::to_string(objects) + (objects == 1 ? " object)" : " objects)");
  }

  static bool Logged(const LogCapture& log, const std::string& line) {
    const std::vector<std::string> lines = log.Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  static std::string Bytes(const fs::path& file) {
    std::stringstream bytes;
    bytes << std::ifstream(file, std::ios::binary).rdbuf();
    return bytes.str();
  }
};

// A prompter that does something before the scripted one answers: what
// another program does while the question is up.
class MeanwhilePrompter : public KPrompter {
 public:
  MeanwhilePrompter(KPrompter& answers, std::function<void()> meanwhile)
      : answers_(answers), meanwhile_(std::move(meanwhile)), previous_(SetPrompter(this)) {}
  ~MeanwhilePrompter() override { SetPrompter(previous_); }
  MeanwhilePrompter(const MeanwhilePrompter&) = delete;
  MeanwhilePrompter& operator=(const MeanwhilePrompter&) = delete;

  int ShowMessage(const Message& message, QWidget* owner) override {
    if (meanwhile_) std::exchange(meanwhile_, nullptr)();
    return answers_.ShowMessage(message, owner);
  }
  bool ChooseFile(const FileRequest& request, QWidget* owner, std::string& fileName) override {
    return answers_.ChooseFile(request, owner, fileName);
  }

 private:
  KPrompter& answers_;
  std::function<void()> meanwhile_;
  KPrompter* previous_;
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
  const std::string listed = Listed(copy, 1);
  prompter.Answer(KPrompter::Yes);
  KSceneRecovery::Offer(*window, State());
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].message.text,
            "A changed scene was kept when the program was ended, in " + State().string() + ":\n" +
                listed + "\n\nOpen it? Yes moves it into the working folder, " + WorkingShown() +
                ", as\nUntitled (recovered).omb\nand opens it. No deletes it. Cancel keeps it "
                "for the next start.");
  EXPECT_EQ(prompter.asked[0].message.buttons, KPrompter::Yes | KPrompter::No | KPrompter::Cancel);
  EXPECT_EQ(Scene().GetPath(), (Working() / "Untitled (recovered).omb").string());
  EXPECT_EQ(Scene().Objects().Instances().size(), 1u);
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_TRUE(KSceneRecovery::Kept(State()).empty());

  // The recovered scene ended again keeps its name, not a second
  // "(recovered)"; opened at the start after, it takes a number beside the
  // first.
  Action(KCommand::CreateBox).Execute();
  {
    KSessionEnd again(State());
    again.EndRun = [](int) {};
    again.SetWindow(window.get());
    EXPECT_EQ(again.KeepWork(), copy);
  }
  ASSERT_NO_FATAL_FAILURE(NextStart());
  prompter.Answer(KPrompter::Yes);
  KSceneRecovery::Offer(*window, State());
  EXPECT_EQ(Scene().GetPath(), (Working() / "Untitled (recovered 2).omb").string());
  EXPECT_EQ(Scene().Objects().Instances().size(), 2u);
}

// The copies of programs ended together, at the next start: one question
// that names every copy and the name each takes in the working folder
// (beside what an earlier start put there); Yes moves them all there and
// opens the first (of one moment, the lowest number), whole; the files
// there before stay as they were, and the start after offers nothing.
TEST_F(SessionEndTest, TheCopiesOfOneEndAreOfferedInOneQuestion) {
  struct Case {
    const char* what;
    std::vector<std::string> stems;    // the scenes kept, in that order
    std::vector<std::string> earlier;  // in the working folder already
    std::vector<std::string> names;    // the names the copies take there
  };
  const std::vector<Case> cases = {
      {"one copy", {""}, {}, {"Untitled (recovered).omb"}},
      {"two copies beside an earlier start's",
       {"", ""},
       {"Untitled (recovered).omb"},
       {"Untitled (recovered 2).omb", "Untitled (recovered 3).omb"}},
      {"three copies, one of a saved scene",
       {"", "", "tower"},
       {"Untitled (recovered 2).omb", "tower (recovered).omb"},
       {"Untitled (recovered).omb", "Untitled (recovered 3).omb", "tower (recovered 2).omb"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<fs::path> copies = KeepCopies(c.stems);
    std::vector<std::string> bytes;
    std::vector<std::string> listed;
    for (const fs::path& copy : copies) {
      bytes.push_back(Bytes(copy));
      listed.push_back(Listed(copy, static_cast<int>(listed.size()) + 1));
    }
    ASSERT_NO_FATAL_FAILURE(NextStart());
    for (const std::string& name : c.earlier) std::ofstream(Working() / name) << name;
    LogCapture log;
    prompter.Answer(KPrompter::Yes);
    KProgram::OpenAtStart(*window, "", State());

    ASSERT_EQ(prompter.asked.size(), 1u);
    const KPrompter::Message& asked = prompter.asked[0].message;
    EXPECT_EQ(asked.caption, "Confirm");
    EXPECT_EQ(asked.buttons, KPrompter::Yes | KPrompter::No | KPrompter::Cancel);
    EXPECT_EQ(asked.defaultButton, KPrompter::Yes);
    // Each copy by its name, when it was kept and its objects (the k-th
    // holds k boxes); the folders named once.
    std::size_t at = 0;
    for (std::size_t i = 0; i < copies.size(); ++i) {
      at = asked.text.find("\n" + listed[i] + "\n", at);
      EXPECT_NE(at, std::string::npos) << copies[i] << " not named in order:\n" << asked.text;
    }
    for (const std::string& folder : {State().string(), WorkingShown()}) {
      const std::size_t first = asked.text.find(folder);
      EXPECT_NE(first, std::string::npos) << folder;
      EXPECT_EQ(asked.text.find(folder, first + 1), std::string::npos)
          << folder << " named more than once:\n"
          << asked.text;
    }
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      const fs::path target = Working() / c.names[i];
      at = asked.text.find("\n" + c.names[i], at);
      EXPECT_NE(at, std::string::npos) << target << " not named in order:\n" << asked.text;
      EXPECT_TRUE(Bytes(target) == bytes[i]) << target << " is not the copy whole";
      EXPECT_TRUE(Logged(log, "KSceneRecovery::Offer The recovered scene '" + copies[i].string() +
                                  "' was moved to '" + target.string() + "'"));
    }
    if (c.names.size() == 2) {
      EXPECT_EQ(asked.text,
                "2 changed scenes were kept when the program was ended, in " + State().string() +
                    ":\n" + listed[0] + "\n" + listed[1] +
                    "\n\nOpen them? Yes moves them into the working folder, " + WorkingShown() +
                    ", as\n" + c.names[0] + " (opened)\n" + c.names[1] +
                    "\nand opens the first; Open finds the others there. No deletes them all. "
                    "Cancel keeps them for the next start.");
    }
    EXPECT_EQ(Scene().GetPath(), (Working() / c.names[0]).string());
    EXPECT_EQ(Scene().Objects().Instances().size(), 1u);
    EXPECT_FALSE(Scene().IsModified());
    for (const std::string& name : c.earlier) EXPECT_EQ(Bytes(Working() / name), name);
    EXPECT_TRUE(KSceneRecovery::Kept(State()).empty());

    prompter.asked.clear();
    ASSERT_NO_FATAL_FAILURE(NextStart());
    KProgram::OpenAtStart(*window, "", State());
    EXPECT_TRUE(prompter.asked.empty());
    EXPECT_EQ(Scene().GetPath(), "");
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(Working(), ignored))
      if (entry.path().extension() == ".omb") fs::remove(entry.path(), ignored);
  }
}

// The one question's other answers, and a document given on the command
// line: No deletes every copy; Cancel keeps them all and the next start
// asks the same again; with a document open, Yes moves the copies and the
// document stays the window's scene.
TEST_F(SessionEndTest, TheQuestionsAnswersLoseNothingTheyDoNotSay) {
  const std::string document = Home() + "/street.omb";
  {
    KScene street(nullptr);
    ASSERT_TRUE(street.SaveAs(document));
  }
  const std::vector<fs::path> copies = KeepCopies({"", ""});
  const std::vector<fs::path> targets = {Working() / "Untitled (recovered).omb",
                                         Working() / "Untitled (recovered 2).omb"};
  const std::vector<std::string> listed = {Listed(copies[0], 1), Listed(copies[1], 2)};
  ASSERT_NO_FATAL_FAILURE(NextStart());

  prompter.Answer(KPrompter::Cancel);
  KProgram::OpenAtStart(*window, "", State());
  EXPECT_EQ(KSceneRecovery::Kept(State()), copies);
  EXPECT_EQ(Scene().GetPath(), "");
  ASSERT_NO_FATAL_FAILURE(NextStart());
  prompter.Answer(KPrompter::Yes);
  KProgram::OpenAtStart(*window, document, State());
  ASSERT_EQ(prompter.asked.size(), 2u);
  EXPECT_EQ(prompter.asked[1].message.text,
            "2 changed scenes were kept when the program was ended, in " + State().string() +
                ":\n" + listed[0] + "\n" + listed[1] +
                "\n\nMove them into the working folder? Yes moves them to " + WorkingShown() +
                " as\nUntitled (recovered).omb\nUntitled (recovered 2).omb\nwhere Open finds "
                "them; the scene that is open stays. No deletes them all. Cancel keeps them for "
                "the next start.");
  EXPECT_EQ(Scene().GetPath(), document);
  for (const fs::path& target : targets) EXPECT_TRUE(fs::is_regular_file(target)) << target;
  EXPECT_TRUE(KSceneRecovery::Kept(State()).empty());

  for (const fs::path& target : targets) fs::remove(target);
  KeepCopies({"", ""});
  ASSERT_NO_FATAL_FAILURE(NextStart());
  prompter.asked.clear();
  prompter.Answer(KPrompter::No);
  KProgram::OpenAtStart(*window, "", State());
  EXPECT_EQ(prompter.asked.size(), 1u);
  EXPECT_TRUE(KSceneRecovery::Kept(State()).empty());
  for (const fs::path& target : targets) EXPECT_FALSE(fs::exists(target)) << target;
  EXPECT_EQ(Scene().GetPath(), "");
}

// A copy that does not end where the question said is said in a box, with
// where it is and why: a name taken while the question was up (the copy
// takes the next free one, the others keep theirs), and a working folder
// that refuses the move (the copies stay for the next start, none opened).
TEST_F(SessionEndTest, ACopyNotWhereTheQuestionSaidIsSaid) {
  struct Case {
    const char* what;
    std::function<void()> before;     // before the start
    std::function<void()> meanwhile;  // while the question is up
    std::string caption;
    std::function<std::string(const std::vector<fs::path>&)> text;
    std::string opened;  // the scene opened, in the working folder; "" none
    std::size_t left;    // copies left in the state folder
  };
  const std::string plain = Home() + "/plain";
  const std::vector<Case> cases = {
      {"a name taken meanwhile", [] {},
       [&] { std::ofstream(Working() / "Untitled (recovered).omb") << "another's"; }, "Information",
       [&](const std::vector<fs::path>& copies) {
         return "The recovered scenes are not all where the question said:\n" + copies[0].string() +
                " is " + (Working() / "Untitled (recovered 3).omb").string() +
                ", as Untitled (recovered).omb was taken meanwhile.\nThe scene opened is " +
                (Working() / "Untitled (recovered 3).omb").string() + ".";
       },
       "Untitled (recovered 3).omb", 0},
      {"a working folder that is not one",
       [&] {
         std::ofstream(plain) << "x";
         window->Host().Folders().documents = plain + "/Ombrisk/";
       },
       [] {}, "Error",
       [&](const std::vector<fs::path>& copies) {
         std::string text = "The recovered scenes are not all where the question said:\n";
         for (const fs::path& copy : copies)
           text += copy.string() +
                   " could not be moved into the working folder: Not a directory. It stays where "
                   "it is and is offered at the next start.\n";
         return text + "None of them was opened.";
       },
       "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<fs::path> copies = KeepCopies({"", ""});
    ASSERT_NO_FATAL_FAILURE(NextStart());
    c.before();
    prompter.asked.clear();
    prompter.Answer(KPrompter::Yes);
    prompter.Answer(KPrompter::Ok);
    {
      MeanwhilePrompter meanwhile(prompter, c.meanwhile);
      KProgram::OpenAtStart(*window, "", State());
    }
    ASSERT_EQ(prompter.asked.size(), 2u);
    EXPECT_EQ(prompter.asked[1].message.caption, c.caption);
    EXPECT_EQ(prompter.asked[1].message.text, c.text(copies));
    EXPECT_EQ(Scene().GetPath(), c.opened.empty() ? "" : (Working() / c.opened).string());
    EXPECT_EQ(KSceneRecovery::Kept(State()).size(), c.left);
    std::error_code ignored;
    for (const fs::path& copy : copies) fs::remove(copy, ignored);
    for (const auto& entry : fs::directory_iterator(Working(), ignored))
      if (entry.path().extension() == ".omb") fs::remove(entry.path(), ignored);
  }
}

// A file system of its own over a folder, seen by this thread only (a mount
// namespace of its own, which ends with the thread's return to the one it
// had), that can be made read-only and writable again: a state folder on
// another file system than the working folder, as a read-only mount has it.
class FileSystemOfItsOwn {
 public:
  explicit FileSystemOfItsOwn(const fs::path& where) : where_(where) {
    fs::create_directories(where);
    before_ = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
    if (before_ < 0 || ::unshare(CLONE_NEWNS) != 0) {
      why_ = std::string("no mount namespace of its own: ") + std::strerror(errno);
      return;
    }
    // Nothing mounted here reaches the namespace the test began in.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("ombrisk-state", where.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=8m") != 0) {
      why_ = std::string("no tmpfs: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~FileSystemOfItsOwn() {
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
    if (before_ >= 0) {
      ::setns(before_, CLONE_NEWNS);
      ::close(before_);
    }
  }
  FileSystemOfItsOwn(const FileSystemOfItsOwn&) = delete;
  FileSystemOfItsOwn& operator=(const FileSystemOfItsOwn&) = delete;

  // Empty when it is mounted, else why not.
  const std::string& Why() const { return why_; }
  bool ReadOnly(bool readOnly) {
    return ::mount(nullptr, where_.c_str(), nullptr,
                   MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0), nullptr) == 0;
  }

 private:
  fs::path where_;
  int before_ = -1;
  bool mounted_ = false;
  std::string why_;
};

// The state folder on a read-only file system of its own: Yes copies each
// scene into the working folder and opens the first, but the copies cannot
// be removed where they were kept; the box says so, the log never says
// "moved", and no start offers them again (no duplicate "(recovered 2)").
// No, where it cannot delete them, says so too and they are not offered
// again. Once the folder can be written, the next start removes them.
TEST_F(SessionEndTest, ACopyThatCannotBeRemovedAfterItWasCopiedIsNotOfferedAgain) {
  FileSystemOfItsOwn mount(State());
  if (!mount.Why().empty()) GTEST_SKIP() << mount.Why();
  ASSERT_NE(fs::status(State()).type(), fs::file_type::not_found);
  const std::vector<fs::path> copies = KeepCopies({"", "tower"});
  const std::vector<std::string> bytes = {Bytes(copies[0]), Bytes(copies[1])};
  ASSERT_TRUE(mount.ReadOnly(true)) << std::strerror(errno);
  ASSERT_NO_FATAL_FAILURE(NextStart());
  const std::vector<fs::path> targets = {Working() / "Untitled (recovered).omb",
                                         Working() / "tower (recovered).omb"};
  {
    LogCapture log;
    prompter.Answer(KPrompter::Yes);
    prompter.Answer(KPrompter::Ok);
    KProgram::OpenAtStart(*window, "", State());
    ASSERT_EQ(prompter.asked.size(), 2u);
    EXPECT_EQ(prompter.asked[1].message.caption, "Information");
    std::string text;
    for (std::size_t i = 0; i < copies.size(); ++i)
      text += copies[i].string() + " was copied into the working folder as " +
              targets[i].filename().string() +
              " but cannot be removed from where it was kept: Read-only file system. It stays "
              "there too, and no start offers it again." +
              (i + 1 < copies.size() ? "\n" : "");
    EXPECT_EQ(prompter.asked[1].message.text, text);
    for (std::size_t i = 0; i < copies.size(); ++i) {
      EXPECT_TRUE(Bytes(targets[i]) == bytes[i]) << targets[i] << " is not the copy whole";
      EXPECT_TRUE(fs::exists(copies[i])) << copies[i];
      EXPECT_FALSE(Logged(log, "KSceneRecovery::Offer The recovered scene '" + copies[i].string() +
                                   "' was moved to '" + targets[i].string() + "'"));
      EXPECT_TRUE(Logged(log, "KSceneRecovery::Offer The recovered scene '" + copies[i].string() +
                                  "' was copied to '" + targets[i].string() +
                                  "'; it stays where it is (Read-only file system) and is not "
                                  "offered again"));
    }
    EXPECT_EQ(Scene().GetPath(), targets[0].string());
    EXPECT_EQ(Scene().Objects().Instances().size(), 1u);
  }
  // The starts after ask nothing and add no copy.
  for (int start = 0; start < 2; ++start) {
    prompter.asked.clear();
    ASSERT_NO_FATAL_FAILURE(NextStart());
    KProgram::OpenAtStart(*window, "", State());
    EXPECT_TRUE(prompter.asked.empty()) << prompter.asked[0].message.text;
    EXPECT_EQ(Scene().GetPath(), "");
    EXPECT_FALSE(fs::exists(Working() / "Untitled (recovered 2).omb"));
    EXPECT_FALSE(fs::exists(Working() / "tower (recovered 2).omb"));
  }

  // Writable again: the next start removes them, and offers nothing.
  ASSERT_TRUE(mount.ReadOnly(false)) << std::strerror(errno);
  ASSERT_NO_FATAL_FAILURE(NextStart());
  KProgram::OpenAtStart(*window, "", State());
  EXPECT_TRUE(prompter.asked.empty());
  EXPECT_TRUE(KSceneRecovery::Kept(State()).empty());
  for (const fs::path& target : targets) EXPECT_TRUE(fs::exists(target)) << target;

  // No, where the copies cannot be deleted: said, and not offered again.
  const std::vector<fs::path> declined = KeepCopies({""});
  ASSERT_TRUE(mount.ReadOnly(true)) << std::strerror(errno);
  ASSERT_NO_FATAL_FAILURE(NextStart());
  prompter.Answer(KPrompter::No);
  prompter.Answer(KPrompter::Ok);
  KProgram::OpenAtStart(*window, "", State());
  ASSERT_EQ(prompter.asked.size(), 2u);
  EXPECT_EQ(prompter.asked[1].message.caption, "Error");
  EXPECT_EQ(prompter.asked[1].message.text,
            declined[0].string() +
                " could not be deleted: Read-only file system. It stays there, and no start "
                "offers it again.");
  EXPECT_TRUE(fs::exists(declined[0]));
  prompter.asked.clear();
  ASSERT_NO_FATAL_FAILURE(NextStart());
  KProgram::OpenAtStart(*window, "", State());
  EXPECT_TRUE(prompter.asked.empty());
  EXPECT_EQ(Scene().GetPath(), "");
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

  const std::string question =
      KSceneRecovery::QuestionText({copy}, {Working() / "tower (recovered).omb"}, true);
  prompter.Answer(KPrompter::No);
  KSceneRecovery::Offer(*window, State());
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].message.text, question);
  for (const fs::path& gone : {temporary, claim, copy}) EXPECT_FALSE(fs::exists(gone)) << gone;
  for (const fs::path& stays : {held, written, log}) EXPECT_TRUE(fs::exists(stays)) << stays;
  for (const int fd : holding) ::close(fd);
}

}  // namespace
