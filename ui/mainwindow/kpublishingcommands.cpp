#include "ui/mainwindow/kpublishingcommands.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <exception>
#include <optional>
#include <string>

#include "core/kfileproblem.h"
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

// The message of a failed command with what stopped it under it: what is
// wrong (the publisher's report, or the system's reason a file could not
// be written), then the file.
std::string WithFailure(const std::string& message, const KFileFailure& failure) {
  return failure.IsSet() ? FileProblemText(message, failure.path, failure.problem) : message;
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
        window, QStringLiteral("Publishing %1...").arg(QString::fromStdString(chosen)),
        QStringLiteral("Writing the files: this last step cannot be cancelled."));
    // Its last step replaces files only where some are there already.
    result = commands.Publish(
        chosen, projection, KProgramData::PlayerFolder(), [&progress](bool replacing) {
          if (replacing)
            progress.SetLastStep(
                QStringLiteral("Replacing the files: this last step cannot be cancelled."));
        });
    cancelled = progress.WasCancelled();
  }
  if (!result.named) return;
  host_.Folders().publish = FolderText(result.paths.folder);
  // Cancelled, nothing was written and nothing more is said.
  if (cancelled) return;
  if (!result.movieWritten)
    ShowError(WithFailure("Error during saving SWF file", result.failure), window);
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
  // The progress shows while the movie is made and written, not while it
  // plays.
  std::optional<KProgressDialog> progress;
  progress.emplace(window, QStringLiteral("Testing the movie..."),
                   QStringLiteral("Writing the test movie: this last step cannot be cancelled."));
  bool cancelled = false;
  const auto endProgress = [&] {
    if (!progress) return;
    cancelled = progress->WasCancelled();
    progress.reset();
  };
  const KPageValues values = KScenePublishCommands::PageValues(scene->GetParameters());
  bool published = true;
  KFileFailure failure;
  try {
    published = commands.TestMovie(
        host_.Folders().temp, projection,
        [&](const KTestMoviePaths& paths) {
          endProgress();
          KTestMovie::Show(paths, values, *dialog, desktopRect, errorBox);
        },
        &failure);
  } catch (const std::exception&) {
    // Told by the preview; the files stay.
  }
  endProgress();
  // Cancelled, nothing was written and nothing more is said.
  if (!published && !cancelled) ShowError(WithFailure("Cannot save SWF movie", failure), window);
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
  // The files of the project are written one by one, as far as they can
  // be; those that could not be (the scene data among them when the
  // publisher could not make it) are named with their reasons.
  if (!result.failures.empty())
    ShowError(FileProblemText("Error during saving action script API file", result.failures),
              window);
}
