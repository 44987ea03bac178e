// The main window's document commands: open, save, save as, the recent
// documents, the question before a changed scene goes, the views' cameras
// kept in the document, help, the two settings dialogs and the closing of
// the pop-ups when the window or the program is activated.

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>

#include "core/klogcapture.h"
#include "core/koptions.h"
#include "core/krotate.h"
#include "history/khistory.h"
#include "platform/kaction.h"
#include "platform/kactionlist.h"
#include "platform/kglwindow.h"
#include "platform/kprompter.h"
#include "platform/ksettingsstore.h"
#include "scene/kscene.h"
#include "ui/controls/kdownimagebutton.h"
#include "ui/controls/kframecontrolbar.h"
#include "ui/controls/kframemodeler.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kpage.h"
#include "ui/controls/kpanel.h"
#include "ui/kprogramdata.h"
#include "ui/kprogressdialog.h"
#include "ui/tfrmombrisk3d.h"
#include "ui/tfrmoptions.h"
#include "ui/tfrmshortcuts.h"

namespace {

constexpr const char* DocumentFilter = "Ombrisk 3D files|*.omb";
constexpr const char* SaveError = "Error during file save...";
constexpr const char* LoadError = "Error during file load...";

// The slash is added so that the result can be joined with a file name: "/home/a/x.omb" gives
// "/home/a/". A relative path is resolved against the current directory first.
std::string FolderOf(const std::string& path) {
  return QFileInfo(QString::fromStdString(path)).absolutePath().toStdString() + "/";
}

}  // namespace

// Hands out addresses of the window's own fields, not copies: whoever gets the result reads and
// changes the live recent list, options and folders, so it must not outlive the window.
KSettingsStore::Window TfrmOmbrisk3D::SettingsWindow() {
  return KSettingsStore::Window{alMain, &recentFiles, &GetOptions(), &publishFolder,
                                &openSaveFolder};
}

// The four items are made once, without text, and from then on are just relabelled. The lambda
// copies i, since the loop variable is gone by the time an item is clicked.
void TfrmOmbrisk3D::CreateReopenItems(QMenu* menu) {
  mnuReopen = menu;
  for (int i = 0; i < 4; ++i) {
    miReopen[i] = menu->addAction(QString());
    QObject::connect(miReopen[i], &QAction::triggered, this, [this, i] { ReopenExecute(i); });
  }
  UpdateRecentItems();
}

void TfrmOmbrisk3D::UpdateRecentItems() {
  bool any = false;
  for (int i = 0; i < 4; ++i) {
    // The list may be refreshed before the menu exists: AddRecentFile calls this too, and the null
    // checks here and on mnuReopen let the call pass.
    if (miReopen[i] == nullptr) continue;
    QString caption = QString::fromStdString(recentFiles[i]);
    // The path is shown as it is: no '&' turns into a mnemonic.
    caption.replace('&', "&&");
    miReopen[i]->setText(caption);
    miReopen[i]->setVisible(!recentFiles[i].empty());
    any = any || !recentFiles[i].empty();
  }
  // The submenu itself disappears when all four paths are empty, so it never opens on nothing.
  if (mnuReopen != nullptr) mnuReopen->menuAction()->setVisible(any);
}

// Moves path to the front without storing it twice. With [A, B, C, D], C gives [C, A, B, D] and a
// new E gives [E, A, B, C]. D takes the last branch and gives [D, A, B, C], as its old place is
// overwritten. The path must not be a reference into recentFiles, because the shifts write over
// the entries before path is read for the last time.
void TfrmOmbrisk3D::AddRecentFile(const std::string& path) {
  auto& r = recentFiles;
  if (path == r[0]) {
  } else if (path == r[1]) {
    r[1] = r[0];
    r[0] = path;
  } else if (path == r[2]) {
    r[2] = r[1];
    r[1] = r[0];
    r[0] = path;
  } else {
    r[3] = r[2];
    r[2] = r[1];
    r[1] = r[0];
    r[0] = path;
  }
  UpdateRecentItems();
}

void TfrmOmbrisk3D::BindDocumentActions() {
  // An action name that is not found is passed over quietly. The inner lambda drops the KAction
  // argument, which the handlers have no use for.
  const auto bind = [this](const char* name, std::function<void()> handler) {
    KAction* action = Action(name);
    if (action == nullptr) return;
    action->OnExecute = [handler = std::move(handler)](KAction&) { handler(); };
  };
  bind("actionOpen", [this] { OpenExecute(); });
  bind("actionSave", [this] { SaveExecute(); });
  bind("actionSaveAs", [this] { SaveAsExecute(); });
  bind("actionHelp", [this] { HelpExecute(); });
  bind("actionKeyboardShortucts", [this] { KeyboardShortcutsExecute(); });
  bind("actionOptions", [this] { OptionsExecute(); });
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this,
                   [this](Qt::ApplicationState) { HideHintWindows(this); });
}

// The question ----------------------------------------------------------------

bool TfrmOmbrisk3D::SaveSceneAs(const std::string& path) {
  // The cameras go into the scene before the write, otherwise the file would hold the views of an
  // earlier save. The log capture has to exist before SaveAs runs, because FileErrorText builds
  // the message from what was logged meanwhile.
  StoreViewports();
  KLogCapture log;
  if (!scene->SaveAs(path)) {
    ShowError(FileErrorText(SaveError, path, log), this);
    return false;
  }
  OnSceneModified(scene.get());
  UpdateCaption();
  // Reached after a successful write alone, so a failed save leaves the caption and the recent
  // list as they were.
  AddRecentFile(scene->GetPath());
  return true;
}

// True means the caller may replace the scene: it is missing, unchanged, saved, or the user gave
// up the changes. False means stay, after Cancel, a cancelled file choice or a failed save.
bool TfrmOmbrisk3D::AskSaveChanges() {
  BounceFocus();
  if (!scene || !scene->IsModified()) {
    return true;
  }
  KPrompter::Message message;
  message.caption = "Confirm";
  message.text = "Save changes in current scene?";
  message.icon = KPrompter::Icon::Question;
  message.buttons = KPrompter::Yes | KPrompter::No | KPrompter::Cancel;
  message.defaultButton = KPrompter::Cancel;
  const int answer = Prompter().ShowMessage(message, this);
  if (answer == KPrompter::No) {
    return true;
  }
  // Whatever is neither Yes nor No counts as Cancel, so closing the question in some other way
  // cannot lose the changes.
  if (answer != KPrompter::Yes) {
    return false;
  }
  const std::string path = scene->GetPath();
  // A scene that already has a path is written back to it without asking. A new one goes through
  // the file choice, and SaveSceneAs then also updates the caption and the recent list.
  if (!path.empty()) {
    StoreViewports();
    KLogCapture log;
    if (!scene->SaveAs(scene->GetPath())) {
      ShowError(FileErrorText(SaveError, path, log), this);
      return false;
    }
    return true;
  }
  std::string chosen;
  if (!ChooseDocument(true, chosen)) {
    return false;
  }
  return SaveSceneAs(chosen);
}

// One request serves both directions: saving asks before overwriting, opening demands an existing
// file. openSaveFolder moves once a file is chosen, so cancelling keeps the old folder. The import
// command starts from the same folder.
bool TfrmOmbrisk3D::ChooseDocument(bool save, std::string& path) {
  KPrompter::FileRequest request;
  request.save = save;
  request.filter = DocumentFilter;
  request.initialFolder = openSaveFolder;
  request.overwritePrompt = save;
  request.mustExist = !save;
  if (!Prompter().ChooseFile(request, this, path)) {
    return false;
  }
  openSaveFolder = FolderOf(path);
  return true;
}

// Opening -----------------------------------------------------------------------

bool TfrmOmbrisk3D::OpenScene(const std::string& path) {
  // The file is read into a separate scene while the current one stays in place, so a failed or
  // cancelled load has nothing to restore. BeginUpdate is matched by an EndUpdate on both ways
  // out.
  auto loaded = std::make_unique<KScene>(history.get());
  BeginUpdate();
  KLogCapture log;
  bool ok = false;
  bool cancelled = false;
  {
    KProgressDialog progress(this,
                             QStringLiteral("Opening %1...").arg(QString::fromStdString(path)));
    ok = loaded->Load(path);
    // Asked inside the block, while the dialog still exists. The block then closes the dialog
    // before an error message can appear.
    cancelled = progress.WasCancelled();
  }
  if (!ok) {
    EndUpdate();
    // The text is copied because the next line destroys the scene it comes from. A refusal given
    // by the loader takes the place of the general error text.
    const std::string refusal = loaded->GetLoadRefusal();
    loaded.reset();
    // A cancelled opening keeps the scene as it was and says nothing.
    if (!cancelled) {
      ShowError(refusal.empty() ? FileErrorText(LoadError, path, log) : refusal, this);
    }
    return false;
  }
  // The new scene takes over the state of the window's button, so the two agree from the start.
  loaded->SetAutoKey(btnAutoKey->Down());
  // The history is emptied before the old scene goes (InstallScene): its
  // items refer to the old scene's objects.
  InstallScene(std::move(loaded));
  pageGeometry->Activate();
  Action("actionRotateView")->Execute();
  Action("actionPerspectiveView")->Execute();
  frameBar->SetPos(1);
  const bool instances = !scene->Objects().Instances().empty();
  Action("actionDeleteObject")->SetEnabled(instances);
  Action("actionCloneObject")->SetEnabled(instances);
  OnSceneModified(scene.get());
  OnSelectionChanged(scene.get());
  RestoreLayout();
  RestoreViewports();
  UpdateCaption();
  // Comes after the layout, the cameras and the selection are set up: whatever those steps marked
  // or recorded is dropped, and the document starts unmodified with nothing to undo.
  // UpdateUndoActions has to follow the clearing.
  scene->ClearModified();
  history->Clear();
  UpdateUndoActions();
  AddRecentFile(scene->GetPath());
  EndUpdate();
  return true;
}

void TfrmOmbrisk3D::OpenCommandLineFile(const std::string& path) {
  if (!path.empty()) {
    OpenScene(path);
  }
}

void TfrmOmbrisk3D::OpenExecute() {
  BounceFocus();
  if (!AskSaveChanges()) {
    return;
  }
  std::string path;
  if (!ChooseDocument(false, path)) {
    return;
  }
  OpenScene(path);
}

void TfrmOmbrisk3D::ReopenExecute(int index) {
  BounceFocus();
  // An index outside 0 to 3 or an empty slot ends here, before the user is asked about changes.
  if (index < 0 || index > 3 || recentFiles[index].empty()) {
    return;
  }
  // Copied: opening rotates the list.
  const std::string path = recentFiles[index];
  if (AskSaveChanges()) {
    OpenScene(path);
  }
}

// Saving ------------------------------------------------------------------------

void TfrmOmbrisk3D::SaveExecute() {
  BounceFocus();
  // Save writes to the known path and never asks for one, so a scene without a path is left alone.
  if (!scene || scene->GetPath().empty()) {
    return;
  }
  StoreViewports();
  KLogCapture log;
  if (!scene->SaveAs(scene->GetPath())) {
    ShowError(FileErrorText(SaveError, scene->GetPath(), log), this);
  }
}

void TfrmOmbrisk3D::SaveAsExecute() {
  BounceFocus();
  std::string path;
  if (!ChooseDocument(true, path) || !scene) {
    return;
  }
  SaveSceneAs(path);
}

// The views' cameras in the document ------------------------------------------

void TfrmOmbrisk3D::StoreViewports() {
  if (!scene) {
    return;
  }
  // Slot 0 is stored as the active one when no view matches activeView. RestoreViewports reads the
  // same four slots and the same 1 or 0 for the four-view layout.
  int active = 0;
  for (int i = 0; i < 4; ++i) {
    KRotate angles;
    KVector pan;
    float zoom = 1;
    int mode = 0;
    views[i]->GetViewState(angles, pan, zoom, mode);
    scene->SetViewportParameters(i, angles, pan, zoom, static_cast<unsigned>(mode));
    if (views[i] == activeView) active = i;
  }
  scene->SetActiveViewport(active, fourViews ? 1 : 0);
}

void TfrmOmbrisk3D::RestoreViewports() {
  if (!scene) {
    return;
  }
  for (int i = 0; i < 4; ++i) {
    KPoint rotation;
    KVector pan;
    float zoom = 1;
    unsigned mode = 0;
    // A slot without stored values leaves that view's camera untouched, but the frame size is set
    // either way.
    if (scene->GetViews().GetViewport(i, rotation, pan, zoom, mode)) {
      views[i]->SetViewState(static_cast<int>(mode), KRotate(rotation), pan, zoom);
    }
    views[i]->SetFrameSize(scene->GetParameters().Width, scene->GetParameters().Height);
  }
  // Stays -1 when the document names no active view, and then the focus and activeView are not
  // changed. The range check comes first because the number from the file is used as an index.
  int active = -1;
  int four = 0;
  scene->GetViews().GetActive(active, four);
  if (active >= 0 && active < 4 && pnlViews->isVisible() && views[active]->isVisible()) {
    views[active]->setFocus(Qt::OtherFocusReason);
    // The view's enter only comes while the window has the focus: it is
    // made the active one here either way.
    ViewEnter(views[active]);
  }
  fourViews = four == 1;
  btnFourViews->SetDown(fourViews);
  ViewUpdateComponents(activeView);
  LayoutViews();
}

// Help, the dialogs and the pop-ups -------------------------------------------

void TfrmOmbrisk3D::HelpExecute() {
  BounceFocus();
  // The desktop's handler opens the page; a file name never reaches a shell.
  const QString page = QString::fromStdString(KProgramData::Find("manual/index.html").string());
  (void)QDesktopServices::openUrl(QUrl::fromLocalFile(page));
}

void TfrmOmbrisk3D::KeyboardShortcutsExecute() {
  BounceFocus();
  TfrmShortcuts dialog(this);
  dialog.Execute(SettingsPath(), SettingsWindow());
}

void TfrmOmbrisk3D::OptionsExecute() {
  BounceFocus();
  TfrmOptions dialog(this);
  dialog.Execute(SettingsPath(), SettingsWindow(), [this] { RedrawViews(); });
}

void TfrmOmbrisk3D::HideHintWindows(QObject* component) {
  if (component == nullptr) {
    return;
  }
  // Goes down through child widgets only. A pop-up nested in a panel is found because the panel is
  // a widget, while plain objects such as actions are not searched further.
  for (QObject* child : component->children()) {
    if (auto* hint = dynamic_cast<KHintWindow*>(child)) {
      hint->HideWindow();
    }
    if (child->isWidgetType()) {
      HideHintWindows(child);
    }
  }
}

void TfrmOmbrisk3D::changeEvent(QEvent* event) {
  // ActivationChange comes on losing activation as well, hence the isActiveWindow test. The base
  // class gets the event in either case.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && !isMinimized()) {
    HideHintWindows(this);
  }
  QMainWindow::changeEvent(event);
}
