// The main window's lifecycle, layout and tool rules.
#include "ui/tfrmombrisk3d.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "core/klog.h"
#include "core/koptions.h"
#include "history/khistory.h"
#include "objects/kcamera.h"
#include "objects/klight.h"
#include "platform/kaction.h"
#include "platform/kactionlist.h"
#include "platform/kcanvas.h"
#include "platform/kglwindow.h"
#include "platform/ksettingsstore.h"
#include "scene/kscene.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kcaptionfit.h"
#include "ui/controls/kcontrolscontainer.h"
#include "ui/controls/kdownimagebutton.h"
#include "ui/controls/kframecontrolbar.h"
#include "ui/controls/kframemodeler.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kimage.h"
#include "ui/controls/kimagebutton.h"
#include "ui/controls/kimagelist.h"
#include "ui/controls/kimagelistbox.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/klabel.h"
#include "ui/controls/kmenustyler.h"
#include "ui/controls/kpage.h"
#include "ui/controls/kpagecontainer.h"
#include "ui/controls/kpanel.h"
#include "ui/controls/kradiobutton.h"
#include "ui/controls/kroundpagecontainer.h"
#include "ui/controls/ksplitter.h"
#include "ui/controls/ktimelinerows.h"
#include "ui/kactionenabledlink.h"
#include "ui/mainwindow/kobjectcommands.h"
#include "ui/mainwindow/kobjectlistpanel.h"
#include "ui/mainwindow/kplaybackcommands.h"
#include "ui/mainwindow/kpublishingcommands.h"
#include "ui/mainwindow/ksurfacecommands.h"
#include "ui/mainwindow/ktoolstrip.h"
#include "ui/mainwindow/ktransformcommands.h"
#include "ui/pages/kpagecontrols.h"
#include "ui/pages/kpageset.h"
#include "ui/pages/ksurfacepage.h"
#include "ui/pages/ktimelinepage.h"

TfrmOmbrisk3D::TfrmOmbrisk3D(QWidget* parent)
    : QMainWindow(parent),
      history(std::make_unique<KHistory>()),
      objects_(std::make_unique<KObjectCommands>(*this)),
      surfaces_(std::make_unique<KSurfaceCommands>(*this)),
      playback_(std::make_unique<KPlaybackCommands>(*this)),
      transform_(std::make_unique<KTransformCommands>(*this)),
      objectList_(std::make_unique<KObjectListPanel>(*this)),
      publishing_(std::make_unique<KPublishingCommands>(*this)) {
  // The lists outlive the controls that show them.
  ilExtrudeType = std::make_unique<KImageList>(44, 44);
  ilExtrudeType->AddPictures(22010, 4);
  ilTimeline = std::make_unique<KImageList>(26, 23);
  ilTimeline->AddPictures(KTimelineRows::ImagePictures, KTimelineRows::ImageCount);
  setWindowTitle("Ombrisk 3D");
  setMinimumSize(100, 100);
  setMaximumSize(2000, 2000);
}

TfrmOmbrisk3D::~TfrmOmbrisk3D() {
  // The views first (a paint must not reach a scene on its way out), then
  // the scene, then the history its undo items live in.
  DetachViews();
  if (timeline != nullptr) {
    timeline->SetScene(nullptr);
  }
  scene.reset();
  history.reset();
}

void TfrmOmbrisk3D::DetachViews() {
  for (KGLWindow* view : views) {
    if (view == nullptr) {
      continue;
    }
    view->OnRender = nullptr;
    view->OnBeforeRender = nullptr;
    view->OnHandledMouseDown = nullptr;
    view->OnMouseMove = nullptr;
    view->OnMouseUp = nullptr;
    view->OnEnter = nullptr;
    view->OnDblClick = nullptr;
    view->OnUpdateComponents = nullptr;
    view->OnKeyDown = nullptr;
  }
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
  LoadSettings();
  RegisterActionLists(pnlBottom);
  BeginUpdate();
  InstallScene(std::make_unique<KScene>(history.get()));
  OnSceneModified(scene.get());
  EndUpdate();
  return true;
}

bool TfrmOmbrisk3D::UpdateCaption() {
  captionText = ProgramTitle;
  if (scene && !scene->GetPath().empty()) {
    captionText += " - " + scene->GetPath();
  }
  setWindowTitle(QString::fromLatin1(captionText.c_str()));
  return true;
}

KPage* TfrmOmbrisk3D::PageAt(int index) const { return pageSet ? pageSet->Page(index) : nullptr; }

void TfrmOmbrisk3D::SuspendShortcuts() { SuspendActionShortcuts(); }

void TfrmOmbrisk3D::RestoreShortcuts() { RestoreActionShortcuts(); }

std::string TfrmOmbrisk3D::SettingsPath() const { return folders_.documents + "Ombrisk3D.xml"; }

void TfrmOmbrisk3D::LoadSettings() {
  KSettingsStore::Load(SettingsPath(), SettingsWindow());
  UpdateRecentItems();
}

void TfrmOmbrisk3D::SaveSettings() { KSettingsStore::Save(SettingsPath(), SettingsWindow()); }

void TfrmOmbrisk3D::closeEvent(QCloseEvent* event) {
  BounceFocus();
  if (!AskSaveChanges()) {
    event->ignore();
    return;
  }
  SaveSettings();
  event->accept();
}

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
  pnlBottom = new KPanel(client);
  pnlBottom->SetColor(FormColor);
  pnlBottom->SetBounds(0, client->height() - 320, client->width(), 320);
  pnlBottom->SetAlign(KAlign::Bottom);
  if (!CreatePageContainer(pnlBottom)) {
    WriteErrorLog("TfrmOmbrisk3D::CreateUserInterface The bottom panel cannot be made");
    return false;
  }
  splBottom = new KSplitter(client);
  splBottom->SetAlign(KAlign::Bottom);
  splBottom->SetMinResizeOffset(270);
  splBottom->SetMaxResizeOffset(320);
  pnlObjectList = new KPanel(client);
  pnlObjectList->SetColor(FormColor);
  pnlObjectList->SetBounds(0, 0, 200, client->height() - 320 - splBottom->height());
  pnlObjectList->SetAlign(KAlign::Left);
  if (!objectList_->Create(pnlObjectList)) {
    WriteErrorLog("TfrmOmbrisk3D::CreateUserInterface The object list cannot be made");
    return false;
  }
  splObjectList = new KSplitter(client);
  splObjectList->SetAlign(KAlign::Left);
  splObjectList->SetMinResizeOffset(180);
  pnlViews = new KPanel(client);
  pnlViews->SetColor(FormColor);
  pnlViews->SetBounds(200 + splObjectList->width(), 0,
                      client->width() - 200 - splObjectList->width(), pnlObjectList->height());
  pnlViews->SetAlign(KAlign::Client);
  if (!CreateViews(pnlViews)) {
    WriteErrorLog("TfrmOmbrisk3D::CreateUserInterface The views cannot be made");
    return false;
  }
  if (!CreatePopups()) {
    WriteErrorLog("TfrmOmbrisk3D::CreateUserInterface The pop-up windows cannot be made");
    return false;
  }
  BindActions();
  UpdateFrameBarKeys();
  return true;
}

bool TfrmOmbrisk3D::CreatePageContainer(KPanel* panel) {
  toolStrip = new KControlsContainer(panel);
  toolStrip->SetAlign(KAlign::None);
  toolStrip->SetColor(FormColor);
  toolStrip->SetBounds(panel->Width() - 750, 2, 750, 32);
  toolStrip->SetAnchors(KAlignment::AnchorTop | KAlignment::AnchorRight);
  transform_->AddToolButtons(toolStrip);
  // A row without a field is a separator picture.
  struct ToolRow {
    KDownImageButton** field;
    const char* name;
    const char* action;
    int firstImage;
    int images;  // 4: normal, hover, down, down hover; 3: the hover is the normal one
    bool autoDown;
    bool down;
  };
  const ToolRow tools[] = {
      {nullptr, nullptr, nullptr, 20089, 1, false, false},
      {&btnMoveView, "btnMoveView", "actionMoveView", 20045, 4, true, false},
      {&btnRotateView, "btnRotateView", "actionRotateView", 20053, 4, true, true},
      {&btnScaleView, "btnScaleView", "actionScaleView", 20049, 4, true, false},
      {&btnFourViews, "btnFourViews", "actionFourViews", 20098, 4, false, true},
      {nullptr, nullptr, nullptr, 20090, 1, false, false},
      {&btnPerspectiveView, "btnPerspectiveView", "actionPerspectiveView", 20061, 3, true, true},
      {&btnCameraView, "btnCameraView", "actionCameraView", 20057, 4, true, false},
      {nullptr, nullptr, nullptr, 20091, 1, false, false},
      {&btnFrontView, "btnFrontView", "actionFrontView", 20069, 3, true, false},
      {&btnBackView, "btnBackView", "actionBackView", 20065, 3, true, false},
      {&btnRightView, "btnRightView", "actionRightView", 20077, 3, true, false},
      {&btnLeftView, "btnLeftView", "actionLeftView", 20073, 3, true, false},
      {&btnTopView, "btnTopView", "actionTopView", 20081, 3, true, false},
      {&btnBottomView, "btnBottomView", "actionBottomView", 20085, 3, true, false},
  };
  for (const ToolRow& row : tools) {
    if (row.field == nullptr) {
      KToolStrip::AddSeparator(toolStrip, row.firstImage);
    } else {
      *row.field = KToolStrip::AddButton(toolStrip, row.name, Action(row.action), row.firstImage,
                                         row.images, row.autoDown, row.down);
    }
  }
  btnCameraView->SetPopupMenu(pmCameras);
  fourViews = true;
  Action("actionCameraView")->SetEnabled(false);

  roundPages = new KRoundPageContainer(panel);
  roundPages->SetAlign(KAlign::None);
  roundPages->SetBounds(5, 34, panel->Width() - 10, panel->Height() - 36);
  roundPages->SetAnchors(KAlignment::AnchorLeft | KAlignment::AnchorTop | KAlignment::AnchorRight |
                         KAlignment::AnchorBottom);
  pageCreateModify = new KPage(roundPages, true);
  pageCreateModify->SetTitle("Create & modify");
  pageContainer = new KPageContainer(pageCreateModify);
  pageContainer->SetAlign(KAlign::Client);
  pageSet = std::make_unique<KPageSet>(*this);
  if (!pageSet->Build(pageContainer)) {
    return false;
  }
  KPage* TfrmOmbrisk3D::*const fields[KPageSet::Count] = {
      &TfrmOmbrisk3D::pageGeometry,      &TfrmOmbrisk3D::pageSurface,
      &TfrmOmbrisk3D::pageCamera,        &TfrmOmbrisk3D::pageLight,
      &TfrmOmbrisk3D::pageTimeline,      &TfrmOmbrisk3D::pageScene,
      &TfrmOmbrisk3D::pageExtrude,       &TfrmOmbrisk3D::pageTorus,
      &TfrmOmbrisk3D::pageCylinder,      &TfrmOmbrisk3D::pageBox,
      &TfrmOmbrisk3D::pageSphere,        &TfrmOmbrisk3D::pageExtrudedSphere,
      &TfrmOmbrisk3D::pagePlane,         &TfrmOmbrisk3D::pageText,
      &TfrmOmbrisk3D::pageGear,          &TfrmOmbrisk3D::pageArrow,
      &TfrmOmbrisk3D::pageTexturedPlane, &TfrmOmbrisk3D::pageLightObject,
      &TfrmOmbrisk3D::pageCameraObject,  &TfrmOmbrisk3D::pagePresentationCamera,
      &TfrmOmbrisk3D::pageMesh,
  };
  for (int i = 0; i < KPageSet::Count; ++i) {
    this->*fields[i] = pageSet->Page(i);
  }
  pageGeometry->Activate();
  timeline = new KFrameModeler(pageTimeline);
  timeline->SetAlign(KAlign::Client);
  timeline->SetObjectTypeImages(ilTimeline.get());
  timeline->OnChange = [this](KControl*) { TimelineChange(); };
  timeline->OnSelectionChange = [this](KControl*) { BounceFocus(); };
  return true;
}

bool TfrmOmbrisk3D::CreateViews(KPanel* panel) {
  pnlKeyStrip = new KPanel(panel);
  pnlKeyStrip->SetColor(0x141414);
  pnlKeyStrip->SetBounds(0, panel->height() - 36, panel->width(), 36);
  pnlKeyStrip->SetAlign(KAlign::Bottom);
  transform_->AddKeyButtons(pnlKeyStrip);
  frameBar = new KFrameControlBar(pnlKeyStrip);
  frameBar->SetAlign(KAlign::Client);
  frameBar->OnChange = [this](KControl*) { FrameBarChange(); };

  pnlViewArea = new KPanel(panel);
  pnlViewArea->SetColor(FormColor);
  pnlViewArea->SetAlign(KAlign::Client);
  pnlViewArea->OnResize = [this](KPanel*) { LayoutViews(); };

  for (std::size_t i = 0; i < views.size(); ++i) {
    auto* view = new KGLWindow(panel);
    view->OnRender = [this](KGLViewport* v) { ViewRender(v); };
    view->OnBeforeRender = [this](KGLViewport* v) { ViewBeforeRender(v); };
    view->OnHandledMouseDown = [this](KGLViewport* v, KMouseButton b, unsigned s, int x, int y,
                                      bool& handled) { ViewMouseAction(v, b, s, x, y, handled); };
    view->OnMouseMove = [this](KGLViewport* v, unsigned s, int x, int y) {
      ViewMouseMove(v, s, x, y);
    };
    view->OnMouseUp = [this](KGLViewport* v, KMouseButton b, unsigned s, int x, int y) {
      ViewMouseUp(v, b, s, x, y);
    };
    view->OnEnter = [this](KGLViewport* v) { ViewEnter(v); };
    view->OnDblClick = [this](KGLViewport* v) { ViewDblClick(v); };
    view->OnUpdateComponents = [this](KGLViewport* v) { ViewUpdateComponents(v); };
    view->OnKeyDown = [this](KGLViewport* v, int& key, unsigned s) { ViewKeyDown(v, key, s); };
    views[i] = view;
  }
  activeView = views[0];
  views[0]->SetActive(true);
  views[1]->SetViewMode(ViewModeFront);
  views[2]->SetViewMode(ViewModeLeft);
  views[3]->SetViewMode(ViewModeTop);
  LayoutViews();
  RedrawViews();
  transform_->UpdateToolActions();
  return true;
}

bool TfrmOmbrisk3D::CheckViews() {
  bool ready = true;
  for (std::size_t i = 0; i < views.size(); ++i) {
    KGLWindow* view = views[i];
    // A view not painted yet gets its context made here.
    if (!view->InitializeContext()) {
      view->grabFramebuffer();
    }
    if (!view->InitializeContext()) {
      WriteErrorLog("TfrmOmbrisk3D::CheckViews The OpenGL context of view %d cannot be made",
                    static_cast<int>(i));
      ready = false;
    }
  }
  return ready;
}

bool TfrmOmbrisk3D::CreatePopups() {
  objects_->CreatePopups();
  objectList_->CreateRenamePopup();
  transform_->CreatePopup();
  return true;
}

void TfrmOmbrisk3D::LayoutViews() {
  if (pnlViewArea == nullptr || activeView == nullptr) {
    return;
  }
  const int left = pnlViewArea->x();
  const int top = pnlViewArea->y();
  const int w = pnlViewArea->width() / 2;
  const int h = pnlViewArea->height() / 2;
  for (std::size_t i = 0; i < views.size(); ++i) {
    KGLWindow* view = views[i];
    if (fourViews) {
      view->setGeometry(left + static_cast<int>(i % 2) * w, top + static_cast<int>(i / 2) * h, w,
                        h);
      view->setVisible(true);
      view->setFocusPolicy(Qt::StrongFocus);
    } else if (view == activeView) {
      view->setGeometry(left, top, pnlViewArea->width(), pnlViewArea->height());
      view->setVisible(true);
      view->setFocusPolicy(Qt::StrongFocus);
    } else {
      view->setGeometry(-50, -50, 10, 10);
      view->setVisible(false);
      view->setFocusPolicy(Qt::NoFocus);
    }
    view->raise();
  }
}

void TfrmOmbrisk3D::RedrawViews() {
  for (KGLWindow* view : views) {
    if (view != nullptr && (fourViews || view == activeView)) {
      view->update();
    }
  }
}

void TfrmOmbrisk3D::ResetViews() {
  fourViews = true;
  btnFourViews->SetDown(true);
  activeView = views[0];
  for (std::size_t i = 0; i < views.size(); ++i) {
    views[i]->SetActive(i == 0);
  }
  views[0]->SetViewMode(ViewModePerspective);
  views[0]->ResetView();
  views[1]->SetViewMode(ViewModeFront);
  views[2]->SetViewMode(ViewModeLeft);
  views[3]->SetViewMode(ViewModeTop);
  LayoutViews();
  RedrawViews();
}

void TfrmOmbrisk3D::RefreshTimelineRange() {
  if (!scene) {
    return;
  }
  timeline->SetMax(scene->GetParameters().TotalFrames);
  frameBar->SetMax(scene->GetParameters().TotalFrames);
  timeline->Refresh(1 | 2);
}

void TfrmOmbrisk3D::UpdateCameraViewAction() {
  const bool cameras = scene && !scene->GetCameras().empty();
  btnCameraView->SetEnabled(cameras);
  Action("actionCameraView")->SetEnabled(cameras);
  if (cameras) {
    return;
  }
  for (KGLWindow* view : views) {
    if (view->GetViewMode() == ViewModeCamera) {
      view->SetViewMode(ViewModePerspective);
      if (view == activeView) {
        ViewEnter(view);
      }
    }
  }
}

// The window's face to its parts -------------------------------------------

KPage* TfrmOmbrisk3D::SelectedObjectPage() const {
  if (!scene) {
    return nullptr;
  }
  const int index = KPageSet::PageOfSelection(*scene).index;
  return index >= 0 ? pageSet->Page(index) : nullptr;
}

void TfrmOmbrisk3D::ShowCentred(KHintWindow* popup) {
  const QWidget* client = centralWidget();
  const int width = client != nullptr ? client->width() : this->width();
  const int height = client != nullptr ? client->height() : this->height();
  popup->ShowAt((width - popup->width()) / 2, (height - popup->height()) / 2);
}

void TfrmOmbrisk3D::StyleMenu(QWidget* menu) {
  menuStylers.push_back(std::make_unique<KMenuStyler>(menu));
}

bool TfrmOmbrisk3D::ToolDown(const char* action) const { return transform_->ToolDown(action); }

void TfrmOmbrisk3D::RefreshSelection() { OnSelectionChanged(scene.get()); }
