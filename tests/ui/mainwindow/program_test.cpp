// The program as a user starts it: its own process on the test's X server.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>
#include <regex>
#include <string>

#include "core/kversion.h"
#include "history/khistory.h"
#include "scene/kscene.h"
#include "support/glharness.h"
#include "support/ownxserver.h"

namespace {

struct Outcome {
  int status = -1;
  std::string output;
  std::string errors;
};

// Starts ombrisk3d with the arguments in a home of its own, from the home
// or from `startFolder`; it ends itself after its first painted frame.
Outcome Start(const QStringList& arguments, const QString& home,
              const std::function<void(QProcessEnvironment&)>& change = {},
              const QString& startFolder = {}) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", home);
  environment.remove("XDG_CONFIG_HOME");
  environment.remove("XDG_DATA_HOME");
  environment.remove("XDG_STATE_HOME");
  environment.insert("OMBRISK_QUIT_AFTER_FIRST_PAINT", "1");
  if (change) {
    change(environment);
  }
  process.setProcessEnvironment(environment);
  process.setWorkingDirectory(startFolder.isEmpty() ? home : startFolder);
  process.start(QString(OMBRISK_BINARY_DIR) + "/ombrisk3d", arguments);
  Outcome run;
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished();
    run.errors = "the program did not end";
    return run;
  }
  run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
  run.output = process.readAllStandardOutput().toStdString();
  run.errors = process.readAllStandardError().toStdString();
  return run;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (GLTestApplication::Get(&why) == nullptr) {
      if (GLTestDisplayProvided()) {
        FAIL() << why;
      }
      GTEST_SKIP() << why;
    }
    ASSERT_TRUE(home_.isValid());
  }
  QString Home() const { return home_.path(); }

 private:
  QTemporaryDir home_;
};

TEST_F(ProgramTest, StartsPaintsAndEndsCleanlyWithOrWithoutADocument) {
  const QString document = Home() + "/box.omb";
  {
    KHistory history;
    KScene scene(&history);
    ASSERT_NE(scene.CreateGeometryInstanceWithGeometryResourceArray(CreatorTypeBox, "Box", "",
                                                                    nullptr, nullptr),
              nullptr);
    ASSERT_TRUE(scene.SaveAs(document.toStdString()));
  }
  for (const QStringList& arguments : {QStringList{}, QStringList{document}}) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const Outcome run = Start(arguments, Home());
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors.find("ERROR: AddressSanitizer"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("runtime error"), std::string::npos) << run.errors;
  }
  // A home without a documents folder: the working folder is in the data
  // folder, and no documents folder is made.
  EXPECT_TRUE(QFileInfo(Home() + "/.local/share/Quarnell/Ombrisk/Temp").isDir());
  EXPECT_FALSE(QFileInfo::exists(Home() + "/Documents"));
}

// SIGTERM (a logout, `kill`), SIGHUP (a terminal that closes) and SIGINT
// (Ctrl+C in the terminal) end the run after the settings are written, with
// 128 plus the signal's number, and the log says why.
TEST_F(ProgramTest, EndSignalsWriteTheSettingsBeforeTheRunEnds) {
  ASSERT_TRUE(QDir(Home()).mkpath("Documents"));
  const QString settings = Home() + "/Documents/Quarnell/Ombrisk/Ombrisk3D.xml";
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    // The folders the last round's program made go, so that the wait below
    // is for this round's program: a signal sent before it has its handler
    // would end it as the system ends any program.
    ASSERT_TRUE(QDir(Home() + "/Documents/Quarnell").removeRecursively());
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", Home());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
      environment.remove(name);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(Home());
    // Started as a terminal starts it, SIGINT not ignored (the test may run
    // in the background of a script, which ignores it).
    process.setChildProcessModifier([] { std::signal(SIGINT, SIG_DFL); });
    process.start(QString(OMBRISK_BINARY_DIR) + "/ombrisk3d", {});
    ASSERT_TRUE(process.waitForStarted());
    // Up once the window's folders are there: the window is made after
    // the handler is set.
    const QString log = Home() + "/.local/state/ombrisk3d";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo(Home() + "/Documents/Quarnell/Ombrisk/Temp").isDir(); }, 60000));
    QTest::qWait(500);
    ::kill(static_cast<pid_t>(process.processId()), signal);
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 128 + signal) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo(settings).isFile());
    const QStringList logs = QDir(log).entryList({"Ombrisk*.log"}, QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    QFile file(log + "/" + logs[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains(
        QByteArray("KSessionEnd::SignalArrived The program is ended by signal ") +
        QByteArray::number(signal)));
  }
}

TEST_F(ProgramTest, ADisplayWithoutOpenGLIsReportedNotSilent) {
  const Outcome run = Start({}, Home(), [](QProcessEnvironment& environment) {
    environment.insert("QT_XCB_GL_INTEGRATION", "none");
  });
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_NE(run.errors.find("ombrisk3d: The 3D views cannot be shown"), std::string::npos)
      << run.errors;
}

// The daily log goes to the program's state folder, never to the folder the
// program was started from (which may not be writable); a log that cannot
// be written is said once. A display without OpenGL gives a line to log.
TEST_F(ProgramTest, TheLogGoesToTheStateFolderAndNotWhereTheProgramStarted) {
  const QString started = Home() + "/project";
  ASSERT_TRUE(QDir().mkpath(started));
  QFile(started).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
  ASSERT_TRUE(QFile(Home() + "/a file").open(QIODevice::WriteOnly));
  struct Case {
    const char* what;
    const char* stateHome;  // null: not set
    QString logFolder;      // empty: none can be made
  };
  const Case cases[] = {
      {"by default", nullptr, Home() + "/.local/state/ombrisk3d"},
      {"XDG_STATE_HOME", "/state", Home() + "/state/ombrisk3d"},
      {"a state folder that cannot be made", "/a file/state", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome run = Start(
        {}, Home(),
        [&](QProcessEnvironment& environment) {
          environment.insert("QT_XCB_GL_INTEGRATION", "none");
          if (c.stateHome != nullptr) environment.insert("XDG_STATE_HOME", Home() + c.stateHome);
        },
        started);
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_TRUE(QDir(started).isEmpty());
    const QString said = QString::fromStdString(run.errors);
    if (c.logFolder.isEmpty()) {
      EXPECT_EQ(said.count("ombrisk3d: the log cannot be written to " + Home() +
                           "/a file/state/ombrisk3d/Ombrisk"),
                1)
          << run.errors;
      continue;
    }
    const QStringList logs = QDir(c.logFolder).entryList({"Ombrisk*.log"}, QDir::Files);
    ASSERT_EQ(logs.size(), 1) << run.errors;
    QFile log(c.logFolder + "/" + logs[0]);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("KProgram::ReportFatal The 3D views cannot be shown"));
    EXPECT_FALSE(said.contains("the log cannot be written")) << run.errors;
  }
  QFile(started).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// An argument that looks like an option and names no file ends the run with
// the error and a usage status before any window is made (a window would
// end the run with 0 after its first frame); a document whose name starts
// with '-' is not taken for an option.
TEST_F(ProgramTest, AnUnknownOptionEndsTheRunWithoutAWindow) {
  // The same status and words where there is no display; Qt's own options
  // are not taken for unknown ones there either.
  const auto noDisplay = [](QProcessEnvironment& environment) {
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
  };
  for (const bool display : {true, false}) {
    SCOPED_TRACE(display ? "with a display" : "without a display");
    const Outcome wrong = display ? Start({"--bogus"}, Home())
                                  : Start({"-style", "fusion", "--bogus"}, Home(), noDisplay);
    EXPECT_EQ(wrong.status, 2) << wrong.errors;
    EXPECT_NE(wrong.errors.find("ombrisk3d: unknown option '--bogus'\n"
                                "Try 'ombrisk3d --help' for what the program accepts.\n"),
              std::string::npos)
        << wrong.errors;
    EXPECT_EQ(wrong.output, "");
  }
  const Outcome qtOptions = Start({"-style", "fusion", "--reverse"}, Home(), noDisplay);
  EXPECT_EQ(qtOptions.status, 1);
  EXPECT_EQ(qtOptions.errors, "Ombrisk 3D needs a graphical display (X11 or Wayland)\n");

  {
    KHistory history;
    KScene scene(&history);
    ASSERT_TRUE(scene.SaveAs((Home() + "/-scene.omb").toStdString()));
  }
  const Outcome document = Start({"-scene.omb"}, Home());
  EXPECT_EQ(document.status, 0) << document.errors;
  EXPECT_EQ(document.errors.find("unknown option"), std::string::npos) << document.errors;
}

// --help and --version answer on standard output and end with 0 where
// there is no display at all, leaving nothing in the folder they ran in.
TEST(ProgramCommandLineTest, HelpAndVersionAnswerWithoutADisplay) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  struct Case {
    QStringList arguments;
    const char* starts;
  };
  const Case cases[] = {
      {{"--help"}, "Usage: ombrisk3d [DOCUMENT]\n"},
      {{"-h"}, "Usage: ombrisk3d [DOCUMENT]\n"},
      {{"scene.omb", "--help"}, "Usage: ombrisk3d [DOCUMENT]\n"},
      {{"--version"}, "Ombrisk 3D " OMBRISK_RELEASE_VERSION_STRING "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const Outcome run = Start(c.arguments, home.path(), [](QProcessEnvironment& environment) {
      environment.remove("DISPLAY");
      environment.remove("WAYLAND_DISPLAY");
      environment.remove("QT_QPA_PLATFORM");
    });
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output.rfind(c.starts, 0), 0u) << run.output;
    EXPECT_EQ(run.errors, "");
  }
  EXPECT_TRUE(QDir(home.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

// Started where there is no display, the program says in one line what it
// needs, or which display it was given that does not answer, that refuses
// it (an X server without its cookie: the server's reason in the program's
// words, and nothing else on standard error) or that is no display name,
// makes no window and ends with a failure status.
TEST(ProgramWithoutDisplayTest, SaysItNeedsADisplayAndFails) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  struct Case {
    const char* what;
    std::function<void(QProcessEnvironment&)> change;
    std::string words;
  };
  const Case cases[] = {
      {"no display named",
       [](QProcessEnvironment& environment) {
         environment.remove("DISPLAY");
         environment.remove("WAYLAND_DISPLAY");
       },
       "Ombrisk 3D needs a graphical display (X11 or Wayland)"},
      {"an X server that is not there",
       [](QProcessEnvironment& environment) {
         environment.insert("DISPLAY", "localhost:10.0");
         environment.remove("WAYLAND_DISPLAY");
       },
       "Ombrisk 3D cannot reach the display localhost:10.0 (DISPLAY): it does not answer."},
      {"a compositor that is not there",
       [&home](QProcessEnvironment& environment) {
         environment.remove("DISPLAY");
         environment.insert("WAYLAND_DISPLAY", "wayland-gone");
         environment.insert("XDG_RUNTIME_DIR", home.path());
       },
       "Ombrisk 3D cannot reach the Wayland display wayland-gone (WAYLAND_DISPLAY): it does not "
       "answer."},
  };
  for (const Case& c : cases) {
    const Outcome run = Start({}, home.path(), [&c](QProcessEnvironment& environment) {
      environment.remove("QT_QPA_PLATFORM");
      c.change(environment);
    });
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.errors, c.words + "\n") << c.what;
  }

  QTemporaryDir keys;
  ASSERT_TRUE(keys.isValid());
  const std::string authority = keys.path().toStdString() + "/server";
  const std::string none = keys.path().toStdString() + "/none";
  ASSERT_TRUE(OwnXServer::WriteAuthority(authority, OwnXServer::Cookie()));
  ASSERT_TRUE(OwnXServer::WriteAuthority(none, ""));
  const OwnXServer refusing(false, authority);
  ASSERT_FALSE(refusing.Display().empty()) << "no Xvfb to start";
  const Outcome refused = Start({}, home.path(), [&](QProcessEnvironment& environment) {
    environment.remove("QT_QPA_PLATFORM");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("DISPLAY", QString::fromStdString(refusing.Display()));
    environment.insert("XAUTHORITY", QString::fromStdString(none));
  });
  EXPECT_EQ(refused.status, 1);
  // The server's words differ between its versions.
  EXPECT_TRUE(std::regex_match(
      refused.errors,
      std::regex("Ombrisk 3D cannot reach the display " + refusing.Display() +
                 " \\(DISPLAY\\): it refuses the connection \\((Authorization required, but no "
                 "authorization protocol specified|No protocol specified)\\)\\.\n")))
      << refused.errors;
  const Outcome garbage = Start({}, home.path(), [](QProcessEnvironment& environment) {
    environment.remove("QT_QPA_PLATFORM");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("DISPLAY", "garbage:::");
  });
  EXPECT_EQ(garbage.status, 1);
  EXPECT_EQ(garbage.errors,
            "Ombrisk 3D cannot reach the display garbage::: (DISPLAY): it is no display name.\n");
}

// Qt's own options work as they do through the environment: on Qt's
// offscreen platform, with an X display named beside it (which the
// platform answers for without a connection of its own), the program draws
// its first frame and ends with 0, or says why it cannot start; so does a
// -display that names no server. It never ends by a signal.
TEST_F(ProgramTest, QtsPlatformOptionStartsOrEndsWithAMessage) {
  ASSERT_NE(qgetenv("DISPLAY"), QByteArray());
  struct Case {
    const char* what;
    QStringList arguments;
    const char* platform;
  };
  const Case cases[] = {
      {"-platform offscreen", {"-platform", "offscreen"}, nullptr},
      {"QT_QPA_PLATFORM=offscreen", {}, "offscreen"},
      {"-display of no server", {"-platform", "xcb", "-display", ":9473"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome run = Start(c.arguments, Home(), [&c](QProcessEnvironment& environment) {
      environment.remove("QT_QPA_PLATFORM");
      if (c.platform != nullptr) environment.insert("QT_QPA_PLATFORM", c.platform);
    });
    ASSERT_GE(run.status, 0) << "the program ended by a signal or did not end: " << run.errors;
    if (run.status != 0) {
      EXPECT_TRUE(run.errors.find("ombrisk3d: ") != std::string::npos ||
                  run.errors.find("Ombrisk 3D ") != std::string::npos)
          << run.errors;
    }
    EXPECT_EQ(run.errors.find("AddressSanitizer"), std::string::npos) << run.errors;
  }
}

}  // namespace
