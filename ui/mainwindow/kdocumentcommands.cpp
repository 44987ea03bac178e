#include "ui/mainwindow/kdocumentcommands.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/kfileproblem.h"
#include "core/kmemoryreserve.h"
#include "core/koptions.h"
#include "platform/kaction.h"
#include "platform/kprompter.h"
#include "scene/kscene.h"
#include "scene/kscenedocumentwriter.h"
#include "ui/kprogramdata.h"
#include "ui/kprogressdialog.h"
#include "ui/mainwindow/kmainwindowhost.h"
#include "ui/mainwindow/kworkingfolders.h"
#include "ui/tfrmoptions.h"
#include "ui/tfrmshortcuts.h"

namespace {

constexpr const char* DocumentFilter = "Ombrisk 3D files|*.omb";
constexpr const char* SaveError = "Error during file save...";
constexpr const char* LoadError = "Error during file load...";
// The memory a save may take at the most (its buffers and tables; the
// document itself goes straight into its file).
constexpr std::int64_t SaveRoom = std::int64_t{16} << 20;

std::string FolderOf(const std::string& path) {
  return QFileInfo(QString::fromStdString(path)).absolutePath().toStdString() + "/";
}

// The path as a menu item shows it within the width: whole when it fits;
// otherwise shortened in the middle of its folders, the document's name
// kept whole while it takes at most half the width, or else the whole path
// shortened in its middle.
QString ShortenedPath(const QString& path, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(path) <= width) return path;
  const int slash = static_cast<int>(path.lastIndexOf('/'));
  const QString name = path.mid(slash + 1);
  const int nameWidth = metrics.horizontalAdvance(name);
  if (slash > 0 && nameWidth <= width / 2) {
    return metrics.elidedText(path.left(slash + 1), Qt::ElideMiddle, width - nameWidth) + name;
  }
  return metrics.elidedText(path, Qt::ElideMiddle, width);
}

}  // namespace

KDocumentCommands::KDocumentCommands(KMainWindowHost& host) : host_(host) {}

std::string KDocumentCommands::SettingsPath() const {
  // Without a working folder there is no settings file (never one in the
  // folder the program was started from).
  if (host_.Folders().documents.empty()) return {};
  return host_.Folders().documents + "Ombrisk3D.xml";
}

void KDocumentCommands::LoadSettings() {
  KSettingsStore::Load(SettingsPath(), SettingsWindow());
  UpdateRecentItems();
}

void KDocumentCommands::SaveSettings() {
  KSettingsStore::Save(SettingsPath(), SettingsWindow());
  UpdateRecentItems();
}

KSettingsStore::Window KDocumentCommands::SettingsWindow() {
  KSettingsStore::Window window{host_.Actions(), &recentFiles_, &GetOptions(),
                                &host_.Folders().publish, &host_.Folders().openSave};
  window.recentAsRead = &recentAsRead_;
  return window;
}

void KDocumentCommands::CreateReopenItems(QMenu* menu) {
  mnuReopen_ = menu;
  mnuReopen_->setToolTipsVisible(true);
  for (int i = 0; i < 4; ++i) {
    miReopen_[i] = menu->addAction(QString());
    QObject::connect(miReopen_[i], &QAction::triggered, host_.Window(),
                     [this, i] { ReopenExecute(i); });
  }
  UpdateRecentItems();
}

void KDocumentCommands::UpdateRecentItems() {
  bool any = false;
  for (int i = 0; i < 4; ++i) {
    if (miReopen_[i] == nullptr) continue;
    const QString path = QString::fromStdString(recentFiles_[i]);
    // A long path is shortened, so that the menu stays beside the File
    // menu; its tool tip shows it whole. No '&' turns into a mnemonic.
    QString caption = ShortenedPath(path, QFontMetrics(mnuReopen_->font()), ReopenItemWidth);
    caption.replace('&', "&&");
    miReopen_[i]->setText(caption);
    miReopen_[i]->setToolTip(path);
    miReopen_[i]->setVisible(!recentFiles_[i].empty());
    any = any || !recentFiles_[i].empty();
  }
  if (mnuReopen_ != nullptr) mnuReopen_->menuAction()->setVisible(any);
}

void KDocumentCommands::AddRecentFile(const std::string& path) {
  auto& r = recentFiles_;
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

void KDocumentCommands::Bind() {
  const auto bind = [this](KCommand id, std::function<void()> handler) {
    KAction* action = host_.Action(id);
    if (action == nullptr) return;
    action->OnExecute = [handler = std::move(handler)](KAction&) { handler(); };
  };
  bind(KCommand::Open, [this] { OpenExecute(); });
  bind(KCommand::Save, [this] { SaveExecute(); });
  bind(KCommand::SaveAs, [this] { SaveAsExecute(); });
  bind(KCommand::Help, [this] { HelpExecute(); });
  bind(KCommand::KeyboardShortucts, [this] { KeyboardShortcutsExecute(); });
  bind(KCommand::Options, [this] { OptionsExecute(); });
}

// The question ----------------------------------------------------------------

KDocumentCommands::DiskStamp KDocumentCommands::StampOf(const std::string& path) {
  DiskStamp stamp;
  stamp.path = path;
  std::error_code error;
  stamp.time = std::filesystem::last_write_time(path, error);
  if (error) return stamp;
  stamp.size = std::filesystem::file_size(path, error);
  stamp.known = !error;
  return stamp;
}

bool KDocumentCommands::ChangedElsewhere(const std::string& path) const {
  if (!stamp_.known || path.empty() || path != stamp_.path) return false;
  const DiskStamp now = StampOf(path);
  // A document removed meanwhile is written again without a question.
  return now.known && (now.time != stamp_.time || now.size != stamp_.size);
}

bool KDocumentCommands::WriteScene(const std::string& path) {
  KScene* scene = host_.Scene();
  // The file the save writes: a name typed without the extension is the
  // document's with it.
  const std::string document = KSceneDocumentWriter::DocumentPath(path);
  if (ChangedElsewhere(document)) {
    KPrompter::Message message;
    message.caption = "Confirm";
    message.text =
        "The document has been changed by another program since it was opened or saved here. "
        "Replace it with the current scene?\n" +
        document;
    message.icon = KPrompter::Icon::Warning;
    message.buttons = KPrompter::Yes | KPrompter::No;
    message.defaultButton = KPrompter::No;
    if (Prompter().ShowMessage(message, host_.Window()) != KPrompter::Yes) return false;
  }
  host_.StoreViewports();
  // At a memory limit the save takes the room kept back for the boxes: it
  // must not fail for the want of a buffer. The box after a failure has
  // its room again once the save's is given back.
  const bool lent = KMemoryReserve::ReleaseUnlessRoom(SaveRoom);
  const bool saved = scene->SaveAs(path);
  if (lent) KMemoryReserve::Restore();
  if (!saved) {
    ShowError(FileProblemText(SaveError, path, scene->GetSaveProblem()), host_.Window());
    return false;
  }
  stamp_ = StampOf(scene->GetPath());
  return true;
}

bool KDocumentCommands::SaveSceneAs(const std::string& path) {
  KScene* scene = host_.Scene();
  if (!WriteScene(path)) return false;
  host_.SceneSaved();
  AddRecentFile(scene->GetPath());
  return true;
}

bool KDocumentCommands::AskSaveChanges() {
  host_.BounceFocus();
  KScene* scene = host_.Scene();
  if (scene == nullptr || !scene->IsModified()) {
    return true;
  }
  KPrompter::Message message;
  message.caption = "Confirm";
  message.text = "Save changes in current scene?";
  message.icon = KPrompter::Icon::Question;
  message.buttons = KPrompter::Yes | KPrompter::No | KPrompter::Cancel;
  message.defaultButton = KPrompter::Cancel;
  const int answer = Prompter().ShowMessage(message, host_.Window());
  if (answer == KPrompter::No) {
    return true;
  }
  if (answer != KPrompter::Yes) {
    return false;
  }
  const std::string path = scene->GetPath();
  if (!path.empty()) return WriteScene(path);
  std::string chosen;
  if (!ChooseDocument(true, chosen)) {
    return false;
  }
  return SaveSceneAs(chosen);
}

bool KDocumentCommands::ChooseDocument(bool save, std::string& path) {
  KPrompter::FileRequest request;
  request.save = save;
  request.filter = DocumentFilter;
  request.initialFolder = host_.Folders().openSave;
  request.overwritePrompt = save;
  request.mustExist = !save;
  if (!Prompter().ChooseFile(request, host_.Window(), path)) {
    return false;
  }
  host_.Folders().openSave = FolderOf(path);
  return true;
}

// Opening -----------------------------------------------------------------------

bool KDocumentCommands::OpenScene(const std::string& path) {
  auto loaded = std::make_unique<KScene>(host_.History());
  host_.BeginUpdate();
  bool ok = false;
  bool cancelled = false;
  {
    KProgressDialog progress(
        host_.Window(), QStringLiteral("Opening %1...").arg(QString::fromStdString(path)),
        QStringLiteral("Showing the document: this last step cannot be cancelled."));
    // The last chance to cancel is with the document read whole, before it
    // replaces the scene.
    ok = loaded->Load(path) && KProgress::Commit();
    cancelled = progress.WasCancelled();
  }
  if (!ok) {
    host_.EndUpdate();
    const KFileProblem problem = loaded->GetLoadProblem();
    loaded.reset();
    // A cancelled opening keeps the scene as it was and says nothing.
    if (!cancelled) {
      ShowError(FileProblemText(LoadError, path, problem), host_.Window());
    }
    return false;
  }
  loaded->SetAutoKey(host_.ToolDown(KCommand::AutoKey));
  // The history is emptied before the old scene goes (InstallScene): its
  // items refer to the old scene's objects.
  host_.InstallScene(std::move(loaded));
  stamp_ = StampOf(host_.Scene()->GetPath());
  host_.SceneOpened();
  AddRecentFile(host_.Scene()->GetPath());
  host_.EndUpdate();
  return true;
}

void KDocumentCommands::OpenCommandLineFile(const std::string& path) {
  if (!path.empty()) {
    OpenScene(path);
  }
}

void KDocumentCommands::OpenExecute() {
  host_.BounceFocus();
  if (!AskSaveChanges()) {
    return;
  }
  std::string path;
  if (!ChooseDocument(false, path)) {
    return;
  }
  OpenScene(path);
}

void KDocumentCommands::ReopenExecute(int index) {
  host_.BounceFocus();
  if (index < 0 || index > 3 || recentFiles_[index].empty()) {
    return;
  }
  // Copied: opening rotates the list.
  const std::string path = recentFiles_[index];
  if (AskSaveChanges()) {
    OpenScene(path);
  }
}

// Saving ------------------------------------------------------------------------

void KDocumentCommands::SaveExecute() {
  host_.BounceFocus();
  KScene* scene = host_.Scene();
  if (scene == nullptr) {
    return;
  }
  // A scene without a file yet gets one as Save as gives it (and as the
  // question before a changed scene goes does): Save, from the menu or
  // Ctrl+S, never passes over the scene without a word.
  if (scene->GetPath().empty()) {
    std::string path;
    if (ChooseDocument(true, path)) SaveSceneAs(path);
    return;
  }
  WriteScene(scene->GetPath());
}

void KDocumentCommands::SaveAsExecute() {
  host_.BounceFocus();
  std::string path;
  if (!ChooseDocument(true, path) || host_.Scene() == nullptr) {
    return;
  }
  SaveSceneAs(path);
}

void KDocumentCommands::HelpExecute() {
  host_.BounceFocus();
  // The desktop's handler opens the page; a file name never reaches a shell.
  const QString page = QString::fromStdString(KProgramData::Find("manual/index.html").string());
  if (QDesktopServices::openUrl(QUrl::fromLocalFile(page))) return;
  // No opener (xdg-open is of xdg-utils, which may not be installed): the
  // user is told where the manual is.
  ShowInformation(
      "The manual cannot be opened: no program to show web pages was found "
      "(xdg-open, of the package xdg-utils).\n\nThe manual is " +
          page.toStdString(),
      host_.Window());
}

void KDocumentCommands::KeyboardShortcutsExecute() {
  host_.BounceFocus();
  TfrmShortcuts dialog(host_.Window());
  dialog.Execute(SettingsPath(), SettingsWindow());
  UpdateRecentItems();  // the file may have brought another window's
}

void KDocumentCommands::OptionsExecute() {
  host_.BounceFocus();
  TfrmOptions dialog(host_.Window());
  dialog.Execute(SettingsPath(), SettingsWindow(), [this] { host_.RedrawViews(); });
  UpdateRecentItems();  // the file may have brought another window's
}
