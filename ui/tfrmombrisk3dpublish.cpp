// The main window's publishing commands: Publish, Test movie and the
// ActionScript export. The files are the publish commands' (publish/); the
// window asks for the names, keeps the publish folder, shows the messages
// and the preview.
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
#include "ui/kprogressdialog.h"
#include "ui/ktestmovie.h"
#include "ui/tfrmombrisk3d.h"
#include "ui/tfrmpreview.h"

namespace {

// The folder with the trailing '/' the working folders keep.
std::string FolderText(const std::filesystem::path& folder) {
  std::string text = folder.string();
  if (text.empty() || text.back() != '/') text += '/';
  return text;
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

// Publishing can take a while on a large scene.
class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

void TfrmOmbrisk3D::BindPublishActions() {
  Action("actionPublish")->OnExecute = [this](KAction&) { actionPublishExecute(); };
  Action("actionTestMovie")->OnExecute = [this](KAction&) { actionTestMovieExecute(); };
  Action("actionPublishScript")->OnExecute = [this](KAction&) { actionPublishScriptExecute(); };
}

TfrmPreview* TfrmOmbrisk3D::Preview() {
  if (preview_ == nullptr) {
    preview_ = new TfrmPreview(this, previewPlayers, [](QWidget* owner, const QString& text) {
      ShowError(text.toStdString(), owner);
    });
  }
  return preview_;
}

void TfrmOmbrisk3D::actionPublishExecute() {
  BounceFocus();
  if (!scene) return;
  KProjectionInfo projection;
  if (activeView != nullptr) activeView->GetProjectionInfo(projection);
  std::string chosen;
  if (!ChooseTarget(this, "SWF files|*.swf", publishFolder, chosen)) return;

  KScenePublishCommands commands(*scene);
  KPublishResult result;
  bool cancelled = false;
  {
    KProgressDialog progress(
        this, QStringLiteral("Publishing %1...").arg(QString::fromStdString(chosen)));
    result = commands.Publish(chosen, projection);
    cancelled = progress.WasCancelled();
  }
  if (!result.named) return;
  publishFolder = FolderText(result.paths.folder);
  // Cancelled, nothing was written and nothing more is said.
  if (cancelled) return;
  if (!result.movieWritten) {
    ShowPublisherError(commands, this);
    ShowError("Error during saving SWF file", this);
  }
}

void TfrmOmbrisk3D::actionTestMovieExecute() {
  BounceFocus();
  if (!scene) return;
  KProjectionInfo projection;
  if (activeView != nullptr) activeView->GetProjectionInfo(projection);
  const QScreen* desktop = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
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
  try {
    published = commands.TestMovie(tempFolder, projection, [&](const KTestMoviePaths& paths) {
      QApplication::restoreOverrideCursor();
      cursorSet = false;
      KTestMovie::Show(paths, values, *dialog, desktopRect, errorBox);
    });
  } catch (const std::exception&) {
    // Told by the preview; the files stay.
  }
  if (cursorSet) QApplication::restoreOverrideCursor();
  if (!published) ShowPublisherError(commands, this);
}

void TfrmOmbrisk3D::actionPublishScriptExecute() {
  BounceFocus();
  if (!scene) return;
  as3Identifiers.Clear();
  std::string chosen;
  if (!ChooseTarget(this, "Action script files|*.as", publishFolder, chosen)) return;
  KProjectionInfo projection;
  if (activeView != nullptr) activeView->GetProjectionInfo(projection);

  KScenePublishCommands commands(*scene);
  KExportResult result;
  {
    BusyCursor busy;
    result = commands.ExportActionScript(chosen, projection, as3Identifiers);
  }
  if (!result.accepted) {
    if (!result.message.empty()) ShowError(result.message, this);
    return;
  }
  publishFolder = FolderText(result.paths.folder);
  ShowPublisherError(commands, this);
}
