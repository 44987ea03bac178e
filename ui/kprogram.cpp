#include "ui/kprogram.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QPixmap>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <string>

#include "core/klog.h"
#include "core/kmemoryreserve.h"
#include "core/kmemoryshortage.h"
#include "platform/kapplication.h"
#include "platform/kdialogprompter.h"
#include "platform/kdisplaycheck.h"
#include "platform/kglsharedcontext.h"
#include "platform/kglwindow.h"
#include "platform/kopenglsetup.h"
#include "platform/kplainbox.h"
#include "platform/kprompter.h"
#include "platform/kuifont.h"
#include "platform/kwindowplacement.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "ui/controls/kpicturedrawings.h"
#include "ui/kcommandline.h"
#include "ui/kprogramdata.h"
#include "ui/kscenerecovery.h"
#include "ui/ksessionend.h"
#include "ui/kstartguard.h"
#include "ui/kuserfolders.h"
#include "ui/kviewswarmup.h"
#include "ui/kwebenginesetup.h"
#include "ui/mainwindow/kdocumentcommands.h"
#include "ui/mainwindow/kviewspanel.h"
#include "ui/tfrmombrisk3d.h"

namespace {

constexpr const char* kNoViews =
    "The 3D views cannot be shown: this display gives no OpenGL context (2.1 or later, shared "
    "by the views).";

// Runs the events until the window is on the screen; false after the wait.
bool WaitUntilExposed(QWidget* window, int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (window->windowHandle() == nullptr || !window->windowHandle()->isExposed()) {
    if (clock.elapsed() > milliseconds) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

bool QuitAfterFirstPaint() {
  const char* value = std::getenv("OMBRISK_QUIT_AFTER_FIRST_PAINT");
  return value != nullptr && std::string(value) == "1";
}

// The window a signal or the session keeps the work of, while it is up.
class KeptWindow {
 public:
  KeptWindow(KSessionEnd& session, TfrmOmbrisk3D* window) : session_(session) {
    session_.SetWindow(window);
  }
  ~KeptWindow() { session_.SetWindow(nullptr); }
  KeptWindow(const KeptWindow&) = delete;
  KeptWindow& operator=(const KeptWindow&) = delete;

 private:
  KSessionEnd& session_;
};

int RunWindow(QApplication& app, KSessionEnd& session, const std::string& document) {
  // Timing the start (see below); made before the window, so that they
  // outlive it.
  bool firstFrame = false;
  bool running = false;
  // Without the views' context the program cannot show the scene and must
  // not start.
  if (!KProgram::PrepareViews()) {
    KProgram::ReportFatal(kNoViews);
    return 1;
  }
  std::unique_ptr<TfrmOmbrisk3D> window = KProgram::CreateMainWindow();
  const KeptWindow kept(session, window.get());
  if (window == nullptr) {
    KProgram::ReportFatal("The main window cannot be built; see the log for the part that failed.");
    return 1;
  }
  // Timing the start: the run ends at the first frame of the views on the
  // screen, once the start's own steps are done.
  if (QuitAfterFirstPaint()) {
    QObject::connect(window->ViewsPanel().Windows()[0], &KGLWindow::frameSwapped, &app, [&] {
      firstFrame = true;
      if (running) QApplication::quit();
    });
  }
  KWindowPlacement::ShowMaximized(*window);
  if (!WaitUntilExposed(window.get(), 30000) || !window->ViewsPanel().CheckViews()) {
    if (session.Signal() != 0) return 128 + session.Signal();
    KProgram::ReportFatal(kNoViews);
    return 1;
  }
  // Ended while it started: the work is kept, the loop must not run.
  if (session.Signal() != 0) return 128 + session.Signal();
  // Started: from here running out of memory is a step's failure, told in
  // a box (KApplication), for which room is kept back (a limit may be put
  // on the running program at any time).
  KStartGuard::Disarm();
  KMemoryReserve::Take();
  KApplication::KeepPaintThreads();
  // A desktop's window manager makes a new window active; without one (a
  // bare X server) no key would reach the window until something did.
  window->raise();
  window->activateWindow();
  // The document named on the command line, then the scenes kept when the
  // program was last ended, offered in one question.
  QTimer::singleShot(0, window.get(), [w = window.get(), document] {
    w->TellFolderNote();  // first what the start found wrong with the folders
    KProgram::OpenAtStart(*w, document, KProgramData::StateFolder());
  });
  if (QuitAfterFirstPaint()) {
    // The frame may be on the screen already; the loop must run to end.
    running = true;
    if (firstFrame) QTimer::singleShot(0, &app, &QApplication::quit);
  }
  const int status = app.exec();
  if (session.Signal() != 0) return 128 + session.Signal();
  // The loop ended with the window still open (the desktop session ended
  // it): what closing it would have written is written now.
  if (window->isVisible() && !session.Ended() && !QuitAfterFirstPaint()) session.KeepWork();
  return status;
}

}  // namespace

bool KProgram::PrepareViews() {
  if (KGLSharedContext::MakeCurrent() == nullptr) return false;
  auto warmUp = std::make_shared<KViewsWarmUp>();
  KGLSharedContext::Lend([warmUp](const std::atomic<bool>& stop) { return warmUp->Draw(stop); });
  return true;
}

std::unique_ptr<TfrmOmbrisk3D> KProgram::CreateMainWindow() {
  // The forms and edits are laid out for the program's own font.
  QApplication::setFont(UiFont());
  auto window = std::make_unique<TfrmOmbrisk3D>();
  KDialogPrompter::Instance().SetMainWindow(window.get());
  if (!window->FormCreate()) {
    KDialogPrompter::Instance().SetMainWindow(nullptr);
    return nullptr;
  }
  // The dialogs are made when first shown: the window's creation needs
  // none.
  return window;
}

void KProgram::OpenAtStart(TfrmOmbrisk3D& window, const std::string& document,
                           const std::filesystem::path& stateFolder) {
  if (!document.empty()) window.Documents().OpenCommandLineFile(document);
  KSceneRecovery::Offer(window, stateFolder);
}

void KProgram::ReportFatal(const char* text) {
  WriteErrorLog("KProgram::ReportFatal %s", text);
  std::fprintf(stderr, "ombrisk3d: %s\n", text);
  if (QApplication::instance() != nullptr && !QuitAfterFirstPaint()) {
    ShowError(text);
  }
}

int KProgram::Run(int argc, char** argv) {
  // --help and --version answer without a display and leave no trace.
  const KCommandLine asked = KCommandLine::Read(argc, argv);
  if (asked.action == KCommandLine::Action::Help || asked.action == KCommandLine::Action::Version) {
    const std::string text = asked.action == KCommandLine::Action::Help
                                 ? KCommandLine::HelpText()
                                 : KCommandLine::VersionText();
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  // Without a usable HOME the libraries the program starts would take the
  // root of the file system for it.
  KUserFolders::SetHomeForTheRun();
  KProgramData::UseStateFolderForTheLog();
  // Under a memory limit too tight for a start, the program says so and
  // ends, before any library it starts can fail for want of memory: on
  // standard error, and in a box of the X server's own where there is a
  // server to show it (a program started from the desktop's menu has no
  // terminal), which needs none of the memory the toolkit would.
  if (std::string refusal; !KStartGuard::Check(refusal)) {
    if (!QuitAfterFirstPaint())
      KPlainBox::Show("Error", refusal, KDisplayCheck::QtOption(argc, argv, "display"));
    return 1;
  }
  KStartGuard::Arm();
  // Without a display the application object would end the process with
  // the window system's own words; the user is told what is missing.
  const std::string noDisplay = KDisplayCheck::Unavailable(argc, argv);
  if (!noDisplay.empty()) {
    // A wrong option is said as it is with a display.
    const KCommandLine unknown = KCommandLine::Read(argc, argv, true);
    if (unknown.action == KCommandLine::Action::Error) {
      std::fputs(unknown.error.c_str(), stderr);
      return KCommandLine::kUsageStatus;
    }
    WriteErrorLog("KProgram::Run %s", noDisplay.c_str());
    std::fprintf(stderr, "%s\n", noDisplay.c_str());
    return 1;
  }
  InstallGeometryResourceCreators();
  KOpenGLSetup::PrepareApplication();
  KWebEngineSetup::PrepareApplication();
  KApplication app(argc, argv);
  // The display check's connection ends once the application has its own.
  KDisplayCheck::LetGo();
  // The application object takes Qt's own options (-platform, -style ...)
  // out of the arguments; what is left is the program's.
  const KCommandLine line = KCommandLine::Read(argc, argv);
  if (line.action == KCommandLine::Action::Error) {
    std::fputs(line.error.c_str(), stderr);
    return KCommandLine::kUsageStatus;
  }
  QApplication::setApplicationName("Ombrisk 3D");
  // The desktop entry the program is installed with (its icon on Wayland).
  QGuiApplication::setDesktopFileName("ombrisk3d");
  QIcon icon;
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    icon.addPixmap(QPixmap::fromImage(KPictureDrawings::ProgramIcon(size)));
  }
  QApplication::setWindowIcon(icon);
  InstallQuestionHandler();
  SetPrompter(nullptr);
  // From here SIGTERM, SIGHUP, SIGINT and the session's end keep the work.
  KSessionEnd session(KProgramData::StateFolder());
  try {
    return RunWindow(app, session, line.document);
  } catch (const std::exception& error) {
    // Memory that ran out before the window was up (once it is, the
    // application object takes such failures in).
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
      ReportFatal(KMemoryShortage::Now().StartText().c_str());
      return 1;
    }
    const std::string text = std::string("An unexpected error ended the program: ") + error.what();
    ReportFatal(text.c_str());
  } catch (...) {
    ReportFatal("An unexpected error ended the program.");
  }
  return 1;
}
