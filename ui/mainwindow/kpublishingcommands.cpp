#include "ui/mainwindow/kpublishingcommands.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <exception>
#include <string>

#include "core/kprojectioninfo.h"
#include "platform/kaction.h"
#include "platform/kglwindow.h"
#include "platform/kprompter.h"
#include "publish/kscenepublishcommands.h"
#include "scene/kscene.h"
#include "ui/kprogramdata.h"
#include "ui/kprogressdialog.h"
#include "ui/ktestmovie.h"
#include "ui/mainwindow/kmainwindowhost.h"
#include "ui/mainwindow/kworkingfolders.h"
#include "ui/tfrmpreview.h"

namespace {

// The folder with the trailing '/' the working folders keep.
std::string FolderText(const std::filesystem::path& folder) {
  return KWorkingFolders::WithDelimiter(folder.string());
}

// The save dialogs of Publish and of the export: overwrite prompt, the
// chosen folder must exist, no default extension.
bool ChooseTarget(QWidget* owner, const char* filter, const std::string& folder,
                  std::string& chosen) {
  KPrompter::FileRequest request;
  request.save = true;
  request.filter = filter;
  request.initialFolder = folder;
  request.overwritePrompt = true;
  return Prompter().ChooseFile(request, owner, chosen);
}

// Shows the publisher's own report of a failed publish.
void ShowPublisherError(const KScenePublishCommands& commands, QWidget* owner) {
  if (!commands.GetError().empty()) ShowError(commands.GetError(), owner);
}

// The message of a failed command with the reasons the files were not
// written (each "<file>: <reason>"), a paragraph below it.
std::string WithReasons(const std::string& message, std::string failures) {
  while (!failures.empty() && failures.back() == '\n') failures.pop_back();
  return failures.empty() ? message : message + "\n\n" + failures;
}

// Publishing can take a while on a large scene.
class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// The active view's projection, the one the movie is published from.
KProjectionInfo ActiveProjection(const KMainWindowHost& host) {
  KProjectionInfo projection;
  if (KGLWindow* view = host.ActiveView()) view->GetProjectionInfo(projection);
  return projection;
}

}  // namespace

KPublishingCommands::KPublishingCommands(KMainWindowHost& host) : host_(host) {}

void KPublishingCommands::Bind() {
  host_.Action(KCommand::Publish)->OnExecute = [this](KAction&) { PublishExecute(); };
  host_.Action(KCommand::TestMovie)->OnExecute = [this](KAction&) { TestMovieExecute(); };
  host_.Action(KCommand::PublishScript)->OnExecute = [this](KAction&) { PublishScriptExecute(); };
}

TfrmPreview* KPublishingCommands::Preview() {
  if (preview_ == nullptr) {
    preview_ = new TfrmPreview(
        host_.Window(), previewPlayers_,
        [](QWidget* owner, const QString& text) { ShowError(text.toStdString(), owner); });
  }
  return preview_;
}

void KPublishingCommands::PublishExecute() {
  host_.BounceFocus();
  KScene* scene = host_.Scene();
  if (scene == nullptr) return;
  QWidget* window = host_.Window();
  const KProjectionInfo projection = ActiveProjection(host_);
  std::string chosen;
  if (!ChooseTarget(window, "SWF files|*.swf", host_.Folders().publish, chosen)) return;

  KScenePublishCommands commands(*scene);
  KPublishResult result;
  bool cancelled = false;
  {
    KProgressDialog progress(
        window, QStringLiteral("Publishing %1...").arg(QString::fromStdString(chosen)));
    result = commands.Publish(chosen, projection, KProgramData::PlayerFolder());
    cancelled = progress.WasCancelled();
  }
  if (!result.named) return;
  host_.Folders().publish = FolderText(result.paths.folder);
  // Cancelled, nothing was written and nothing more is said.
  if (cancelled) return;
  if (!result.movieWritten) {
    // The publisher's report, then the command's; a movie made but not
    // written says which file could not be written and why.
    if (!commands.GetError().empty()) {
      ShowPublisherError(commands, window);
      ShowError("Error during saving SWF file", window);
    } else {
      ShowError(WithReasons("Error during saving SWF file", result.failures), window);
    }
  }
}

void KPublishingCommands::TestMovieExecute() {
  host_.BounceFocus();
  KScene* scene = host_.Scene();
  if (scene == nullptr) return;
  QWidget* window = host_.Window();
  // Its files go nowhere but the user's folders.
  if (host_.Folders().temp.empty()) {
    ShowError(
        "Cannot save SWF movie: there is no folder for its files (the user has no home "
        "folder).",
        window);
    return;
  }
  const KProjectionInfo projection = ActiveProjection(host_);
  const QScreen* desktop =
      window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
  const QRect desktopRect = desktop != nullptr ? desktop->geometry() : QRect(0, 0, 1024, 768);
  TfrmPreview* dialog = Preview();
  KScenePublishCommands commands(*scene);
  const KErrorBox errorBox = [](QWidget* owner, const QString& text) {
    ShowError(text.toStdString(), owner);
  };
  // The cursor is busy while the movie is made, not while it plays.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool cursorSet = true;
  const KPageValues values = KScenePublishCommands::PageValues(scene->GetParameters());
  bool published = true;
  std::string failures;
  try {
    published = commands.TestMovie(
        host_.Folders().temp, projection,
        [&](const KTestMoviePaths& paths) {
          QApplication::restoreOverrideCursor();
          cursorSet = false;
          KTestMovie::Show(paths, values, *dialog, desktopRect, errorBox);
        },
        &failures);
  } catch (const std::exception&) {
    // Told by the preview; the files stay.
  }
  if (cursorSet) QApplication::restoreOverrideCursor();
  if (published) return;
  // The publisher's report, or why the movie could not be saved.
  if (!commands.GetError().empty())
    ShowPublisherError(commands, window);
  else
    ShowError(WithReasons("Cannot save SWF movie", failures), window);
}

void KPublishingCommands::PublishScriptExecute() {
  host_.BounceFocus();
  KScene* scene = host_.Scene();
  if (scene == nullptr) return;
  QWidget* window = host_.Window();
  as3Identifiers_.Clear();
  std::string chosen;
  if (!ChooseTarget(window, "Action script files|*.as", host_.Folders().publish, chosen)) return;
  const KProjectionInfo projection = ActiveProjection(host_);

  KScenePublishCommands commands(*scene);
  KExportResult result;
  {
    BusyCursor busy;
    result = commands.ExportActionScript(chosen, projection, as3Identifiers_);
  }
  if (!result.accepted) {
    if (!result.message.empty()) ShowError(result.message, window);
    return;
  }
  host_.Folders().publish = FolderText(result.paths.folder);
  ShowPublisherError(commands, window);
  // The files of the project are written one by one, as far as they can
  // be; those that could not be are named with their reasons.
  if (!result.failures.empty()) {
    std::string failures;
    for (const std::string& failure : result.failures) failures += failure + "\n";
    ShowError(WithReasons("Error during saving action script API file", failures), window);
  }
}
