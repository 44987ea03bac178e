// The program's side of the first-frame benchmark, one round in a process
// of its own: the views' context checked and the main window made and
// shown maximised as the program does it, with a model file to import
// (import_driver MODEL). Once the views have drawn their first frame it
// writes "area X Y W H" (the active view on the screen, in the screen's
// pixels); a line "import" on its standard input then gives the Import
// command as the user does: the file dialog answered with the model, the
// options dialog left at its defaults and its "Import" clicked. It writes
// "dialog X Y W H" (where the options dialog is) and "click T" when it
// clicks, and "imported T" when the command has returned (the steady
// clock's nanoseconds): from there on the window only shows what the
// import made.
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "bench/support/roundoutput.h"
#include "platform/kaction.h"
#include "platform/kapplication.h"
#include "platform/kglwindow.h"
#include "platform/kopenglsetup.h"
#include "platform/kprompter.h"
#include "platform/kwindowplacement.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "ui/controls/kbutton.h"
#include "ui/kprogram.h"
#include "ui/mainwindow/kmainwindowhost.h"
#include "ui/mainwindow/kobjectcommands.h"
#include "ui/mainwindow/kviewspanel.h"
#include "ui/tfrmimportgeometry.h"
#include "ui/tfrmombrisk3d.h"

namespace {

// The file dialog chooses the model; a message box (an import error) is
// said on standard error and answered with its first button.
class ModelPrompter : public KPrompter {
 public:
  explicit ModelPrompter(std::string path) : path_(std::move(path)) {}
  int ShowMessage(const Message& message, QWidget*) override {
    std::fprintf(stderr, "import_driver: %s\n", message.text.c_str());
    return (message.buttons & No) ? No : Ok;
  }
  bool ChooseFile(const FileRequest&, QWidget*, std::string& fileName) override {
    fileName = path_;
    return true;
  }

 private:
  std::string path_;
};

// Clicks "Import" once the options dialog is up.
void ClickImportWhenShown(TfrmImportGeometry* dialog) {
  auto* timer = new QTimer(dialog);
  timer->setInterval(1);
  QObject::connect(timer, &QTimer::timeout, dialog, [dialog, timer] {
    if (!dialog->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    const QRect frame = dialog->frameGeometry();
    bench::SayArea("dialog", *dialog, frame.topLeft(), frame.size());
    bench::SayTime("click");
    dialog->btnImport->OnClick(dialog->btnImport);
  });
  timer->start();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: import_driver MODEL\n");
    return 2;
  }
  InstallGeometryResourceCreators();
  KOpenGLSetup::PrepareApplication();
  KApplication app(argc, argv);
  QApplication::setApplicationName("Ombrisk 3D");
  ModelPrompter prompter(argv[1]);
  SetPrompter(&prompter);
  if (!KProgram::PrepareViews()) return 1;
  std::unique_ptr<TfrmOmbrisk3D> window = KProgram::CreateMainWindow();
  if (window == nullptr) return 1;
  KGLWindow* view = window->ViewsPanel().Windows()[0];
  QObject::connect(view, &KGLWindow::frameSwapped, view, [view] {
    static bool told = false;
    if (told) return;
    told = true;
    bench::SayArea("area", *view);
  });
  KWindowPlacement::ShowMaximized(*window);
  KApplication::KeepPaintThreads();
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, window.get(), [&] {
    char line[64] = {};
    const ssize_t count = read(STDIN_FILENO, line, sizeof line - 1);
    if (count <= 0) {
      input.setEnabled(false);
      return;
    }
    if (std::strncmp(line, "import", 6) != 0) return;
    ClickImportWhenShown(window->Objects().ImportDialog());
    window->Host().Action("actionImportGeometry")->Execute();
    bench::SayTime("imported");
  });
  const int status = app.exec();
  SetPrompter(nullptr);
  return status;
}
