// The main window's lifecycle, the building of its panels and parts, and
// its face to the parts (KMainWindowHost).
#include "ui/tfrmombrisk3d.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>

#include "core/klog.h"
#include "history/khistory.h"
#include "platform/kaction.h"
#include "platform/kactionlist.h"
#include "platform/kglwindow.h"
#include "scene/kscene.h"
#include "ui/controls/kcontrolscontainer.h"
#include "ui/controls/kframecontrolbar.h"
#include "ui/controls/kframemodeler.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kimagelist.h"
#include "ui/controls/kmenustyler.h"
#include "ui/controls/kpage.h"
#include "ui/controls/kpagecontainer.h"
#include "ui/controls/kpanel.h"
#include "ui/controls/kroundpagecontainer.h"
#include "ui/controls/ksplitter.h"
#include "ui/controls/ktimelinerows.h"
#include "ui/mainwindow/kdocumentcommands.h"
#include "ui/mainwindow/klayoutcommands.h"
#include "ui/mainwindow/kobjectcommands.h"
#include "ui/mainwindow/kobjectlistpanel.h"
#include "ui/mainwindow/kplaybackcommands.h"
#include "ui/mainwindow/kpublishingcommands.h"
#include "ui/mainwindow/ksurfacecommands.h"
#include "ui/mainwindow/ktransformcommands.h"
#include "ui/mainwindow/kviewspanel.h"
#include "ui/pages/kpageset.h"

TfrmOmbrisk3D::TfrmOmbrisk3D(QWidget* parent)
    : QMainWindow(parent),
      history_(std::make_unique<KHistory>()),
      documents_(std::make_unique<KDocumentCommands>(*this)),
      objects_(std::make_unique<KObjectCommands>(*this)),
      surfaces_(std::make_unique<KSurfaceCommands>(*this)),
      playback_(std::make_unique<KPlaybackCommands>(*this)),
      transform_(std::make_unique<KTransformCommands>(*this)),
      objectList_(std::make_unique<KObjectListPanel>(*this)),
      views_(std::make_unique<KViewsPanel>(*this)),
      layout_(std::make_unique<KLayoutCommands>(*this)),
      publishing_(std::make_unique<KPublishingCommands>(*this)) {
  // The lists outlive the controls that show them.
  ilExtrudeType_ = std::make_unique<KImageList>(44, 44);
  ilExtrudeType_->AddPictures(22010, 4);
  ilTimeline_ = std::make_unique<KImageList>(26, 23);
  ilTimeline_->AddPictures(KTimelineRows::ImagePictures, KTimelineRows::ImageCount);
  setWindowTitle("Ombrisk 3D");
  setMinimumSize(100, 100);
  setMaximumSize(2000, 2000);
}

TfrmOmbrisk3D::~TfrmOmbrisk3D() {
  // The views first (a paint must not reach a scene on its way out), then
  // the scene, then the history its undo items live in.
  views_->Detach();
  if (timeline_ != nullptr) {
    timeline_->SetScene(nullptr);
  }
  scene_.reset();
  history_.reset();
}

bool TfrmOmbrisk3D::FormCreate() {
  folders_ = KWorkingFolders::Resolve(KWorkingFolders::UserDocumentsFolder(),
                                      KWorkingFolders::ProgramDataFolder());
  UpdateCaption();
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(0x63, 0x63, 0x5D));
  setPalette(palette);
  setAutoFillBackground(true);
  setMinimumSize(980, 700);
  if (!CreateUserInterface()) {
    return false;
  }
  documents_->LoadSettings();
  RegisterActionLists(layout_->Get().bottom);
  BeginUpdate();
  InstallScene(std::make_unique<KScene>(history_.get()));
  OnSceneModified(scene_.get());
  EndUpdate();
  return true;
}

void TfrmOmbrisk3D::UpdateCaption() {
  std::string caption = ProgramTitle;
  if (scene_ && !scene_->GetPath().empty()) {
    caption += " - " + scene_->GetPath();
  }
  setWindowTitle(QString::fromLatin1(caption.c_str()));
}

void TfrmOmbrisk3D::closeEvent(QCloseEvent* event) {
  BounceFocus();
  if (!documents_->AskSaveChanges()) {
    event->ignore();
    return;
  }
  documents_->SaveSettings();
  event->accept();
}

void TfrmOmbrisk3D::HideHintWindows(QObject* component) {
  if (component == nullptr) {
    return;
  }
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
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && !isMinimized()) {
    HideHintWindows(this);
  }
  QMainWindow::changeEvent(event);
}

// The panels ---------------------------------------------------------------

bool TfrmOmbrisk3D::CreateUserInterface() {
  if (!CreateActions() || !CreateMenus()) {
    WriteErrorLog("TfrmOmbrisk3D::CreateUserInterface The actions or menus cannot be made");
    return false;
  }
  auto* client = new QWidget(this);
  setCentralWidget(client);
  // The panels are built at the window's smallest size, so that what is
  // anchored inside them keeps its distances from there.
  client->resize(980, 680);
  KLayoutCommands::Panels& panels = layout_->Get();
  panels.bottom = new KPanel(client);
  panels.bottom->setObjectName("pnlBottom");
  panels.bottom->SetColor(FormColor);
  panels.bottom->SetBounds(0, client->height() - 320, client->width(), 320);
  panels.bottom->SetAlign(KAlign::Bottom);
  if (!CreatePageContainer(panels.bottom)) {
    WriteErrorLog("TfrmOmbrisk3D::CreateUserInterface The bottom panel cannot be made");
    return false;
  }
  panels.bottomSplitter = new KSplitter(client);
  panels.bottomSplitter->setObjectName("splBottom");
  panels.bottomSplitter->SetAlign(KAlign::Bottom);
  panels.bottomSplitter->SetMinResizeOffset(270);
  panels.bottomSplitter->SetMaxResizeOffset(320);
  panels.objectList = new KPanel(client);
  panels.objectList->setObjectName("pnlObjectList");
  panels.objectList->SetColor(FormColor);
  panels.objectList->SetBounds(0, 0, 200, client->height() - 320 - panels.bottomSplitter->height());
  panels.objectList->SetAlign(KAlign::Left);
  if (!objectList_->Create(panels.objectList)) {
    WriteErrorLog("TfrmOmbrisk3D::CreateUserInterface The object list cannot be made");
    return false;
  }
  panels.objectListSplitter = new KSplitter(client);
  panels.objectListSplitter->setObjectName("splObjectList");
  panels.objectListSplitter->SetAlign(KAlign::Left);
  panels.objectListSplitter->SetMinResizeOffset(180);
  panels.views = new KPanel(client);
  panels.views->setObjectName("pnlViews");
  panels.views->SetColor(FormColor);
  panels.views->SetBounds(200 + panels.objectListSplitter->width(), 0,
                          client->width() - 200 - panels.objectListSplitter->width(),
                          panels.objectList->height());
  panels.views->SetAlign(KAlign::Client);
  CreateKeyStrip(panels.views);
  views_->Create(panels.views);
  transform_->UpdateToolActions();
  objects_->CreatePopups();
  objectList_->CreateRenamePopup();
  transform_->CreatePopup();
  BindActions();
  UpdateFrameBarKeys();
  return true;
}

bool TfrmOmbrisk3D::CreatePageContainer(KPanel* panel) {
  KLayoutCommands::Panels& panels = layout_->Get();
  panels.toolStrip = new KControlsContainer(panel);
  panels.toolStrip->setObjectName("toolStrip");
  panels.toolStrip->SetAlign(KAlign::None);
  panels.toolStrip->SetColor(FormColor);
  panels.toolStrip->SetBounds(panel->Width() - 750, 2, 750, 32);
  panels.toolStrip->SetAnchors(KAlignment::AnchorTop | KAlignment::AnchorRight);
  transform_->AddToolButtons(panels.toolStrip);
  views_->AddToolButtons(panels.toolStrip);

  panels.roundPages = new KRoundPageContainer(panel);
  panels.roundPages->setObjectName("roundPages");
  panels.roundPages->SetAlign(KAlign::None);
  panels.roundPages->SetBounds(5, 34, panel->Width() - 10, panel->Height() - 36);
  panels.roundPages->SetAnchors(KAlignment::AnchorLeft | KAlignment::AnchorTop |
                                KAlignment::AnchorRight | KAlignment::AnchorBottom);
  auto* createModify = new KPage(panels.roundPages, true);
  createModify->setObjectName("pageCreateModify");
  createModify->SetTitle("Create & modify");
  panels.pageContainer = new KPageContainer(createModify);
  panels.pageContainer->setObjectName("pageContainer");
  panels.pageContainer->SetAlign(KAlign::Client);
  pageSet_ = std::make_unique<KPageSet>(*this);
  if (!pageSet_->Build(panels.pageContainer)) {
    return false;
  }
  pageSet_->Page(KPageSet::GeometryButtons)->Activate();
  timeline_ = new KFrameModeler(pageSet_->Page(KPageSet::Timeline));
  timeline_->SetAlign(KAlign::Client);
  timeline_->SetObjectTypeImages(ilTimeline_.get());
  timeline_->OnChange = [this](KControl*) { playback_->FollowTimeline(); };
  timeline_->OnSelectionChange = [this](KControl*) { BounceFocus(); };
  return true;
}

void TfrmOmbrisk3D::CreateKeyStrip(KPanel* panel) {
  // Auto key and Set key, then the frame bar, under the views.
  auto* strip = new KPanel(panel);
  strip->setObjectName("pnlKeyStrip");
  strip->SetColor(0x141414);
  strip->SetBounds(0, panel->height() - 36, panel->width(), 36);
  strip->SetAlign(KAlign::Bottom);
  transform_->AddKeyButtons(strip);
  frameBar_ = new KFrameControlBar(strip);
  frameBar_->setObjectName("frameBar");
  frameBar_->SetAlign(KAlign::Client);
  frameBar_->OnChange = [this](KControl*) { playback_->FollowFrameBar(); };
}

// The window's face to its parts and pages ---------------------------------

KPage* TfrmOmbrisk3D::PageAt(int index) const { return pageSet_ ? pageSet_->Page(index) : nullptr; }

void TfrmOmbrisk3D::SuspendShortcuts() { SuspendActionShortcuts(); }

void TfrmOmbrisk3D::RestoreShortcuts() { RestoreActionShortcuts(); }

KAction* TfrmOmbrisk3D::Action(const std::string& name) const {
  return alMain_ != nullptr ? alMain_->Find(name) : nullptr;
}

void TfrmOmbrisk3D::RedrawViews() { views_->RedrawViews(); }

std::vector<KGLViewport*> TfrmOmbrisk3D::Views() const {
  std::vector<KGLViewport*> result;
  for (KGLWindow* view : views_->Windows()) {
    if (view != nullptr) result.push_back(view);
  }
  return result;
}

KGLWindow* TfrmOmbrisk3D::ActiveView() const { return views_->Active(); }

void TfrmOmbrisk3D::FocusActiveView() {
  // The focus given from a pop-up: a widget's focus is the keyboard's only
  // in the active window.
  if (!isActiveWindow()) activateWindow();
  layout_->FocusViewsOrPages();
}

void TfrmOmbrisk3D::BounceFocus() {
  QPointer<QWidget> focused = QApplication::focusWidget();
  layout_->FocusViewsOrPages();
  if (focused != nullptr && focused->isVisible()) {
    focused->setFocus(Qt::OtherFocusReason);
  }
}

KPage* TfrmOmbrisk3D::SelectedObjectPage() const {
  if (!scene_) {
    return nullptr;
  }
  const int index = KPageSet::PageOfSelection(*scene_).index;
  return index >= 0 ? pageSet_->Page(index) : nullptr;
}

void TfrmOmbrisk3D::ShowCentred(KHintWindow* popup) {
  const QWidget* client = centralWidget();
  const int width = client != nullptr ? client->width() : this->width();
  const int height = client != nullptr ? client->height() : this->height();
  popup->ShowAt((width - popup->width()) / 2, (height - popup->height()) / 2);
}

void TfrmOmbrisk3D::StyleMenu(QWidget* menu) {
  menuStylers_.push_back(std::make_unique<KMenuStyler>(menu));
}

bool TfrmOmbrisk3D::ToolDown(const char* action) const { return transform_->ToolDown(action); }

void TfrmOmbrisk3D::RefreshSelection() { OnSelectionChanged(scene_.get()); }

int TfrmOmbrisk3D::DroppedFrames() const { return playback_->Dropped(); }

void TfrmOmbrisk3D::StoreViewports() { views_->StoreViewports(); }

void TfrmOmbrisk3D::InstallScene(std::unique_ptr<KScene> newScene) {
  newScene->AddObserver(this);
  // Nothing of the old scene can be undone once it goes: its undo items
  // refer to its objects, so they go before it does.
  history_->Clear();
  timeline_->SetScene(newScene.get());
  scene_ = std::move(newScene);
  // The frames a playback dropped were the old scene's.
  playback_->SetDropped(0);
  views_->FollowSceneFrame();
}

void TfrmOmbrisk3D::SceneOpened() {
  pageSet_->Page(KPageSet::GeometryButtons)->Activate();
  Action("actionRotateView")->Execute();
  Action("actionPerspectiveView")->Execute();
  frameBar_->SetPos(1);
  const bool instances = !scene_->GetGeometryInstances().empty();
  Action("actionDeleteObject")->SetEnabled(instances);
  Action("actionCloneObject")->SetEnabled(instances);
  OnSceneModified(scene_.get());
  OnSelectionChanged(scene_.get());
  layout_->RestoreLayout();
  views_->RestoreViewports();
  UpdateCaption();
  scene_->ClearModified();
  history_->Clear();
  UpdateUndoActions();
}

void TfrmOmbrisk3D::SceneSaved() {
  OnSceneModified(scene_.get());
  UpdateCaption();
}
