// The run ended by a signal or by the desktop's session: what is kept, and
// what the next start offers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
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
#include "scene/kscenedocumentreader.h"
#include "support/logcapture.h"
#include "ui/kscenerecovery.h"
#include "ui/ksessionend.h"

namespace {

namespace fs = std::filesystem;

// The signal's disposition as the program was started with it, while it
// lives: a terminal starts a program with SIGINT taken as the system takes
// it, a script's background program with it ignored (as the test runs).
class StartedWith {
 public:
  StartedWith(int number, void (*disposition)(int)) : number_(number) {
    struct sigaction action {};
    action.sa_handler = disposition;
    sigemptyset(&action.sa_mask);
    ::sigaction(number_, &action, &before_);
  }
  ~StartedWith() { ::sigaction(number_, &before_, nullptr); }
  StartedWith(const StartedWith&) = delete;
  StartedWith& operator=(const StartedWith&) = delete;

 private:
  int number_;
  struct sigaction before_ {};
};

class SessionEndTest : public MainWindowTest {
 protected:
  // What stands between a copy and the name it is to take in the question.
  static constexpr const char* Arrow = " \u2192 ";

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

// An end signal with a modified scene that has no name: SIGTERM (a kill),
// SIGINT (Ctrl+C in the terminal) and two SIGINTs at once (Ctrl+C pressed
// twice: the second waits for the work). The handler only writes into the
// pipe; the window's thread writes the settings, keeps the scene in the
// state folder, names it in the log and ends the run with 128 plus the
// first signal's number. The scene in the window stays as it was. The next
// start offers the copy: Yes opens it from the working folder, where it is
// an ordinary document.
TEST_F(SessionEndTest, AnEndSignalKeepsTheModifiedSceneAndTheNextStartOffersIt) {
  struct Case {
    const char* what;
    std::vector<int> sent;  // raised one after the other
  };
  const std::vector<Case> cases = {
      {"SIGTERM", {SIGTERM}},
      {"SIGINT", {SIGINT}},
      {"a second SIGINT at once", {SIGINT, SIGINT}},
  };
  const fs::path copy = State() / "Untitled (recovered).omb";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(NextStart());
    std::error_code ignored;
    fs::remove(Working() / copy.filename(), ignored);
    fs::remove(SettingsFile(), ignored);
    LogCapture log;
    Action(KCommand::CreateBox).Execute();
    ASSERT_TRUE(Scene().IsModified());
    int ended = 0;
    {
      const StartedWith fromATerminal(SIGINT, SIG_DFL);
      KSessionEnd session(State());
      session.EndRun = [&](int status) { ended = status; };
      session.SetWindow(window.get());
      for (const int signal : c.sent) ASSERT_EQ(std::raise(signal), 0);
      ASSERT_TRUE(QTest::qWaitFor([&] { return session.Signal() != 0; }, kEventMs));
      EXPECT_EQ(session.Signal(), c.sent[0]);
    }
    EXPECT_EQ(ended, 128 + c.sent[0]);
    ASSERT_TRUE(fs::is_regular_file(copy));
    EXPECT_TRUE(fs::is_regular_file(SettingsFile()));
    EXPECT_TRUE(Logged(log,
                       "KSceneRecovery::Keep The modified scene (a scene without a name) was kept "
                       "in '" +
                           copy.string() + "'"));
    EXPECT_TRUE(Scene().IsModified());
    EXPECT_EQ(Scene().GetPath(), "");

    // The next start.
    ASSERT_NO_FATAL_FAILURE(NextStart());
    ASSERT_EQ(KSceneRecovery::Kept(State()), std::vector<fs::path>{copy});
    const std::string listed = Listed(copy, 1);
    prompter.asked.clear();
    prompter.Answer(KPrompter::Yes);
    KSceneRecovery::Offer(*window, State());
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].message.text,
              "A changed scene was kept when the program was ended, in " + State().string() +
                  ":\n" + listed + Arrow +
                  "Untitled (recovered).omb\n\nOpen it? Yes moves it into the working folder, " +
                  WorkingShown() +
                  ", under the name after the arrow, and opens it. No deletes it. Cancel keeps "
                  "it for the next start.");
    EXPECT_EQ(prompter.asked[0].message.buttons,
              KPrompter::Yes | KPrompter::No | KPrompter::Cancel);
    EXPECT_EQ(Scene().GetPath(), (Working() / "Untitled (recovered).omb").string());
    EXPECT_EQ(Scene().Objects().Instances().size(), 1u);
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_TRUE(KSceneRecovery::Kept(State()).empty());
  }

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

// A program started with SIGINT ignored (in the background of a script,
// whose Ctrl+C is not meant for it) keeps it ignored: Ctrl+C neither ends
// the run nor keeps a copy.
TEST_F(SessionEndTest, ASigintTheProgramWasStartedWithIgnoredStaysIgnored) {
  const StartedWith inTheBackground(SIGINT, SIG_IGN);
  Action(KCommand::CreateBox).Execute();
  int ended = 0;
  {
    KSessionEnd session(State());
    session.EndRun = [&](int status) { ended = status; };
    session.SetWindow(window.get());
    struct sigaction now {};
    ASSERT_EQ(::sigaction(SIGINT, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    ASSERT_EQ(std::raise(SIGINT), 0);
    QApplication::processEvents();
    EXPECT_EQ(session.Signal(), 0);
  }
  EXPECT_EQ(ended, 0);
  EXPECT_TRUE(KSceneRecovery::Kept(State()).empty());
  struct sigaction after {};
  ASSERT_EQ(::sigaction(SIGINT, nullptr, &after), 0);
  EXPECT_EQ(after.sa_handler, SIG_IGN);
}

// The copies of programs ended together, at the next start: one question
// that names every copy and the name each takes in the working folder
// (beside what an earlier start put there: each its own name where that is
// free, else the next free number); Yes moves them all there and opens the
// first (by name, the lowest number), whole; the files there before stay
// as they were, and the start after offers nothing.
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
       {"Untitled (recovered 3).omb", "Untitled (recovered 2).omb"}},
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
    // Each copy on a line of its own, in order: its name, when it was kept
    // and its objects (the k-th holds k boxes), and after the arrow the name
    // it takes; the folders named once.
    std::size_t at = 0;
    for (std::size_t i = 0; i < copies.size(); ++i) {
      const std::string line =
          listed[i] + Arrow + c.names[i] + (i == 0 && copies.size() > 1 ? " (opened)" : "");
      at = asked.text.find("\n" + line + "\n", at);
      EXPECT_NE(at, std::string::npos) << line << " not named in order:\n" << asked.text;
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
      EXPECT_TRUE(Bytes(target) == bytes[i]) << target << " is not the copy whole";
      EXPECT_TRUE(Logged(log, "KSceneRecovery::Offer The recovered scene '" + copies[i].string() +
                                  "' was moved to '" + target.string() + "'"));
    }
    if (c.names.size() == 2) {
      EXPECT_EQ(asked.text,
                "2 changed scenes were kept when the program was ended, in " + State().string() +
                    ":\n" + listed[0] + Arrow + c.names[0] + " (opened)\n" + listed[1] + Arrow +
                    c.names[1] + "\n\nOpen them? Yes moves them into the working folder, " +
                    WorkingShown() +
                    ", under the names after the arrows, and opens the first; Open finds the "
                    "others there. No deletes them all. Cancel keeps them for the next start.");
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

// Copies kept at different moments, so that their ages do not follow their
// names (the second oldest, then the first, then the third), and whose
// scenes differ: the question lists them by name, each with the name it
// takes beside it, and after Yes each scene is under its own name in the
// working folder, or where that is taken under the next free number, so
// that no name in the box stands for two scenes.
TEST_F(SessionEndTest, YesKeepsEachCopysOwnNameWhereItIsFree) {
  struct Case {
    const char* what;
    std::vector<std::string> earlier;  // in the working folder already
    std::vector<std::string> names;    // the names the copies take there
  };
  const std::vector<Case> cases = {
      {"their names free",
       {},
       {"Untitled (recovered).omb", "Untitled (recovered 2).omb", "Untitled (recovered 3).omb"}},
      {"the second's name taken",
       {"Untitled (recovered 2).omb"},
       {"Untitled (recovered).omb", "Untitled (recovered 4).omb", "Untitled (recovered 3).omb"}},
  };
  // The objects of the copies by name.
  const int objects[] = {3, 1, 2};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(NextStart());
    // Kept with 1, 2 and 3 boxes, then given the names by their objects.
    const std::vector<fs::path> kept = KeepCopies({"", "", ""});
    const fs::path aside = State() / "aside";
    fs::rename(kept[0], aside);
    fs::rename(kept[2], kept[0]);
    fs::rename(kept[1], kept[2]);
    fs::rename(aside, kept[1]);
    const fs::file_time_type now = fs::file_time_type::clock::now();
    fs::last_write_time(kept[1], now - std::chrono::minutes(2));
    fs::last_write_time(kept[0], now - std::chrono::minutes(1));
    fs::last_write_time(kept[2], now);
    std::string lines;
    for (std::size_t i = 0; i < kept.size(); ++i)
      lines += Listed(kept[i], objects[i]) + Arrow + c.names[i] + (i == 0 ? " (opened)\n" : "\n");
    ASSERT_NO_FATAL_FAILURE(NextStart());
    for (const std::string& name : c.earlier) std::ofstream(Working() / name) << name;
    prompter.asked.clear();
    prompter.Answer(KPrompter::Yes);
    KProgram::OpenAtStart(*window, "", State());

    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].message.text,
              "3 changed scenes were kept when the program was ended, in " + State().string() +
                  ":\n" + lines + "\nOpen them? Yes moves them into the working folder, " +
                  WorkingShown() +
                  ", under the names after the arrows, and opens the first; Open finds the "
                  "others there. No deletes them all. Cancel keeps them for the next start.");
    for (std::size_t i = 0; i < kept.size(); ++i)
      EXPECT_EQ(KSceneDocumentReader::ObjectCount((Working() / c.names[i]).string()), objects[i])
          << c.names[i];
    for (const std::string& name : c.earlier) EXPECT_EQ(Bytes(Working() / name), name);
    EXPECT_EQ(Scene().GetPath(), (Working() / c.names[0]).string());
    EXPECT_EQ(Scene().Objects().Instances().size(), 3u);
    EXPECT_TRUE(KSceneRecovery::Kept(State()).empty());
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
                ":\n" + listed[0] + Arrow + "Untitled (recovered).omb\n" + listed[1] + Arrow +
                "Untitled (recovered 2).omb\n\nMove them into the working folder? Yes moves them "
                "to " +
                WorkingShown() +
                " under the names after the arrows, where Open finds them; the scene that is open "
                "stays. No deletes them all. Cancel keeps them for the next start.");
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

// The record of taken copies names, with their exact identities, files
// that are not the state folder's copies: a text in the home, a document in
// the working folder, a file in the state folder that is no copy, a file of
// a copy's name reached through ".." from the state folder, and a link in
// the state folder of a copy's name (with the identity of the file it
// points to). A start leaves all of them as they were and drops their lines
// from the record; the one taken copy it names is removed, and the copy
// that is not taken is the only one offered (a link is no copy).
TEST_F(SessionEndTest, TheRecordTouchesNothingButTheStateFoldersCopies) {
  const fs::path offered = KeepCopies({""})[0];
  const fs::path taken = KeepCopies({"tower"})[0];
  fs::create_directories(Working());
  const std::vector<fs::path> others = {
      fs::path(Home()) / "notes.txt", Working() / "street.omb", State() / "notes.txt",
      fs::path(Home()) / "tower (recovered 2).omb", fs::path(Home()) / "linked.omb"};
  for (const fs::path& other : others) std::ofstream(other) << other.filename().string();
  const fs::path link = State() / "tower (recovered 3).omb";
  fs::create_symlink(others[4], link);
  const auto line = [](const fs::path& named, const fs::path& file) {
    struct stat status {};
    EXPECT_EQ(::stat(file.c_str(), &status), 0) << file;
    return std::to_string(status.st_ino) + " " + std::to_string(status.st_size) + " " +
           std::to_string(status.st_mtim.tv_sec) + " " + std::to_string(status.st_mtim.tv_nsec) +
           " " + named.string() + "\n";
  };
  const fs::path through = State() / ".." / ".." / "tower (recovered 2).omb";
  const std::vector<fs::path> named = {others[0], others[1], others[2], through, link};
  const fs::path record = Working() / ".Ombrisk3D taken copies";
  {
    std::ofstream out(record);
    for (std::size_t i = 0; i < named.size(); ++i) out << line(named[i], others[i]);
    out << line(taken, taken);
  }
  ASSERT_NO_FATAL_FAILURE(NextStart());
  LogCapture log;
  prompter.Answer(KPrompter::Cancel);
  KProgram::OpenAtStart(*window, "", State());

  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].message.text,
            KSceneRecovery::QuestionText({offered}, {Working() / offered.filename()}, true));
  for (const fs::path& other : others)
    EXPECT_EQ(Bytes(other), other.filename().string()) << other << " is not as it was";
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_FALSE(fs::exists(taken));
  EXPECT_TRUE(Logged(
      log, "KTakenCopies::Untaken removed '" + taken.string() + "', taken at an earlier start"));
  const std::string left = Bytes(record);
  for (const fs::path& path : named)
    EXPECT_EQ(left.find(path.string()), std::string::npos) << path << " still in:\n" << left;
  EXPECT_EQ(KSceneRecovery::Kept(State()), std::vector<fs::path>{offered});
}

// The record of taken copies is a link, to a file of the user's or to one
// not there, when a copy is taken from a state folder that cannot be
// written: the record replaces the link and what it pointed to stays as it
// was; the copy is not offered again. A folder in the record's place is not
// replaced: the box says why the copy could not be noted, the copy made in
// the working folder goes again, and the copy is offered at the next start.
TEST_F(SessionEndTest, ARecordThatIsALinkOrAFolderIsNotWrittenThrough) {
  FileSystemOfItsOwn mount(State());
  if (!mount.Why().empty()) GTEST_SKIP() << mount.Why();
  const fs::path record = Working() / ".Ombrisk3D taken copies";
  const fs::path notes = fs::path(Home()) / "notes.txt";
  const fs::path missing = fs::path(Home()) / "missing.txt";
  struct Case {
    const char* what;
    std::function<void()> place;  // what is in the record's place
    bool noted;
  };
  const std::vector<Case> cases = {
      {"a link to a file",
       [&] {
         std::ofstream(notes) << "the user's notes";
         fs::create_symlink(notes, record);
       },
       true},
      {"a link to nothing", [&] { fs::create_symlink(missing, record); }, true},
      {"a folder", [&] { fs::create_directories(record); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(NextStart());
    const fs::path copy = KeepCopies({""})[0];
    const fs::path target = Working() / copy.filename();
    c.place();
    ASSERT_TRUE(mount.ReadOnly(true)) << std::strerror(errno);
    ASSERT_NO_FATAL_FAILURE(NextStart());
    prompter.asked.clear();
    prompter.Answer(KPrompter::Yes);
    prompter.Answer(KPrompter::Ok);
    KProgram::OpenAtStart(*window, "", State());

    ASSERT_EQ(prompter.asked.size(), 2u);
    EXPECT_EQ(Bytes(notes), "the user's notes");
    EXPECT_FALSE(fs::exists(fs::symlink_status(missing)));
    if (c.noted) {
      EXPECT_EQ(prompter.asked[1].message.caption, "Information");
      EXPECT_FALSE(fs::is_symlink(record));
      EXPECT_NE(Bytes(record).find(" " + copy.string() + "\n"), std::string::npos);
      EXPECT_TRUE(fs::exists(target));
    } else {
      EXPECT_EQ(prompter.asked[1].message.caption, "Error");
      EXPECT_EQ(prompter.asked[1].message.text,
                "The recovered scene is not where the question said:\n" + copy.string() +
                    " could not be moved into the working folder: Read-only file system, and it "
                    "cannot be noted as taken in " +
                    record.string() +
                    ": it is not a regular file; it is not replaced. It stays where it is and is "
                    "offered at the next start.\nNone of them was opened.");
      EXPECT_TRUE(fs::is_directory(record));
      EXPECT_FALSE(fs::exists(target));
    }
    // The next start offers the copy only where it could not be noted.
    prompter.asked.clear();
    if (!c.noted) prompter.Answer(KPrompter::Cancel);
    ASSERT_NO_FATAL_FAILURE(NextStart());
    KProgram::OpenAtStart(*window, "", State());
    EXPECT_EQ(prompter.asked.size(), c.noted ? 0u : 1u);

    ASSERT_TRUE(mount.ReadOnly(false)) << std::strerror(errno);
    std::error_code ignored;
    fs::remove(copy, ignored);
    fs::remove(target, ignored);
    fs::remove(record, ignored);
  }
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
