// The main window's lifecycle, layout and tool rules.
#include "ui/tfrmombrisk3d.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QScreen>
#include <QStandardPaths>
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
#include "ui/pages/kpagecontrols.h"
#include "ui/pages/kpageset.h"
#include "ui/pages/ksurfacepage.h"
#include "ui/pages/ktimelinepage.h"

namespace {

std::string WithDelimiter(std::string folder) {
  if (folder.empty() || folder.back() != '/') {
    folder += '/';
  }
  return folder;
}

void MakeFolder(const std::string& folder) {
  if (!QDir().mkpath(QString::fromStdString(folder))) {
    WriteErrorLog("TfrmOmbrisk3D::FormCreate Can not create the folder '%s'", folder.c_str());
  }
}

// The edits of the pop-up windows: borderless, 16 pixels high, bold
// orange-yellow on dark grey.
KInnerEdit* MakePopupEdit(QWidget* parent, int left, int top, int width) {
  auto* edit = new KInnerEdit(parent);
  edit->setGeometry(left, top, width, 16);
  edit->SetColors(0x00C0FF, 0x2F2F2F);
  QFont font = edit->font();
  font.setBold(true);
  edit->setFont(font);
  return edit;
}

KGroupBox* MakePopupGroup(QObject* owner, const char* caption, int left, int top, int width,
                          int height) {
  auto* group = new KGroupBox(owner);
  group->SetCaption(caption);
  group->SetCanExpand(false);
  group->SetTabStop(false);
  group->SetBounds(left, top, width, height);
  return group;
}

KLabel* MakePopupLabel(QObject* owner, const char* caption, int left, int top) {
  auto* label = new KLabel(owner);
  label->SetCaption(caption);
  label->SetBounds(left, top, 70, 16);
  return label;
}

// Widens a pop-up's name label to its caption in the label's font when 70
// pixels are not enough; the width it has then.
int FitPopupLabel(KLabel* label) {
  const int width =
      std::max(label->Width(), KCanvas::TextWidthIn(label->font(), label->Caption()) + 2);
  label->SetBounds(label->Left(), label->Top(), width, label->Height());
  return width;
}

KRadioButton* MakeRadio(QObject* owner, const char* caption, int left, int top, int width,
                        bool checked) {
  auto* radio = new KRadioButton(owner);
  radio->SetCaption(caption);
  radio->SetBounds(left, top, width, radio->Height());
  radio->SetChecked(checked);
  return radio;
}

}  // namespace

TfrmOmbrisk3D::Folders TfrmOmbrisk3D::ResolveWorkingFolders(const std::string& documentsFolder,
                                                            const std::string& fallbackFolder) {
  Folders folders;
  if (documentsFolder.empty()) {
    folders.documents = WithDelimiter(fallbackFolder);
    folders.temp = folders.documents;
    MakeFolder(folders.documents);
  } else {
    const std::string base = WithDelimiter(documentsFolder);
    folders.documents = base + "Quarnell/Ombrisk/";
    MakeFolder(folders.documents);
    folders.temp = base + "Quarnell/Ombrisk/Temp/";
    MakeFolder(folders.temp);
  }
  folders.openSave = folders.documents;
  folders.publish = folders.documents;
  return folders;
}

std::string TfrmOmbrisk3D::UserDocumentsFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
}

std::string TfrmOmbrisk3D::ProgramDataFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString() +
         "/Quarnell/Ombrisk/";
}

TfrmOmbrisk3D::TfrmOmbrisk3D(QWidget* parent)
    : QMainWindow(parent), history(std::make_unique<KHistory>()) {
  // The lists outlive the controls that show them.
  ilObjectVisibility = std::make_unique<KImageList>(27, 23);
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
  const Folders folders = ResolveWorkingFolders(UserDocumentsFolder(), ProgramDataFolder());
  documentsFolder = folders.documents;
  openSaveFolder = folders.openSave;
  publishFolder = folders.publish;
  tempFolder = folders.temp;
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

std::string TfrmOmbrisk3D::SettingsPath() const { return documentsFolder + "Ombrisk3D.xml"; }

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
  if (!CreateObjectListPanel(pnlObjectList)) {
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
  // A row without a field is a separator picture.
  struct ToolRow {
    KDownImageButton** field;
    const char* action;
    int firstImage;
    int images;  // 4: normal, hover, down, down hover; 3: the hover is the normal one
    bool autoDown;
    bool down;
  };
  const ToolRow tools[] = {
      {&btnSnap, "actionSnap", 21110, 4, false, false},
      {&btnMovePivot, "actionMovePivotPoint", 20094, 4, true, false},
      {&btnSelect, "actionSelectObject", 20033, 4, true, false},
      {&btnMove, "actionMoveObject", 20029, 4, true, true},
      {&btnRotate, "actionRotateObject", 20041, 4, true, false},
      {&btnScale, "actionScaleObject", 20037, 4, true, false},
      {nullptr, nullptr, 20089, 1, false, false},
      {&btnMoveView, "actionMoveView", 20045, 4, true, false},
      {&btnRotateView, "actionRotateView", 20053, 4, true, true},
      {&btnScaleView, "actionScaleView", 20049, 4, true, false},
      {&btnFourViews, "actionFourViews", 20098, 4, false, true},
      {nullptr, nullptr, 20090, 1, false, false},
      {&btnPerspectiveView, "actionPerspectiveView", 20061, 3, true, true},
      {&btnCameraView, "actionCameraView", 20057, 4, true, false},
      {nullptr, nullptr, 20091, 1, false, false},
      {&btnFrontView, "actionFrontView", 20069, 3, true, false},
      {&btnBackView, "actionBackView", 20065, 3, true, false},
      {&btnRightView, "actionRightView", 20077, 3, true, false},
      {&btnLeftView, "actionLeftView", 20073, 3, true, false},
      {&btnTopView, "actionTopView", 20081, 3, true, false},
      {&btnBottomView, "actionBottomView", 20085, 3, true, false},
  };
  for (const ToolRow& row : tools) {
    if (row.field == nullptr) {
      auto* separator = new KImage(toolStrip);
      separator->LoadPicture(row.firstImage);
      toolStrip->AddControl(separator);
      continue;
    }
    auto* button = new KDownImageButton(toolStrip);
    const int id = row.firstImage;
    if (row.images == 4) {
      button->LoadImages(id, id + 1, id + 2, id + 3, id);
    } else {
      button->LoadImages(id, id, id + 1, id + 2, id);
    }
    button->SetAutoDown(row.autoDown);
    button->SetDown(row.down);
    button->SetAction(Action(row.action));
    toolStrip->AddControl(button);
    *row.field = button;
  }
  btnMovePivot->SetPopupMenu(pmPivotPoint);
  btnCameraView->SetPopupMenu(pmCameras);
  fourViews = true;
  for (const char* name :
       {"actionSnap", "actionMovePivotPoint", "actionSelectObject", "actionMoveObject",
        "actionRotateObject", "actionScaleObject", "actionCameraView"}) {
    Action(name)->SetEnabled(false);
  }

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
  if (auto* surface = pageSet->Get<KSurfacePage>(KPageSet::Surface)) {
    surface->OnRenameSurface = [this] { SurfaceListDblClick(); };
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
  // Playback reads the timeline page's loop, frames and slow-motion factor
  // at every tick, and presses its buttons; Go to frame opens its pop-up.
  if (auto* page = pageSet->Get<KTimelinePage>(KPageSet::Timeline)) {
    cbLoop = page->Loop();
    edtStartFrame = page->StartFrame();
    edtEndFrame = page->EndFrame();
    edtSlowMotion = page->SlowMotion();
    hwGoToFrame = page->GoToFrameWindow();
    edtFrame = page->GoToFrameEdit();
    const char* const buttons[] = {"btnSlowBackward", "btnBackward", "btnForward",
                                   "btnSlowForward"};
    for (std::size_t i = 0; i < playbackButtons.size(); ++i) {
      playbackButtons[i] =
          dynamic_cast<KImageButton*>(KPageControls::FindControlByName(page->Page(), buttons[i]));
    }
  }

  timeline = new KFrameModeler(pageTimeline);
  timeline->SetAlign(KAlign::Client);
  timeline->SetObjectTypeImages(ilTimeline.get());
  timeline->OnChange = [this](KControl*) { TimelineChange(); };
  timeline->OnSelectionChange = [this](KControl*) { BounceFocus(); };
  timeline->SetKeyPopupMenu(pmTimeline);
  timeline->SetAllKeyPopupMenu(pmTimelineAllKeyframes);
  return true;
}

bool TfrmOmbrisk3D::CreateViews(KPanel* panel) {
  pnlKeyStrip = new KPanel(panel);
  pnlKeyStrip->SetColor(0x141414);
  pnlKeyStrip->SetBounds(0, panel->height() - 36, panel->width(), 36);
  pnlKeyStrip->SetAlign(KAlign::Bottom);
  btnAutoKey = new KDownImageButton(pnlKeyStrip);
  btnAutoKey->LoadImages(20020, 20021, 20023, 20024, 20092);
  btnAutoKey->SetAlign(KAlign::Left);
  btnAutoKey->SetAction(Action("actionAutoKey"));
  btnSetKey = new KImageButton(pnlKeyStrip);
  btnSetKey->LoadImages(20026, 20027, 20028, 20093);
  btnSetKey->SetAlign(KAlign::Left);
  btnSetKey->SetAction(Action("actionSetKey"));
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
  UpdateToolActions();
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
  wndClone = new KHintWindow(this);
  wndClone->resize(375, 290);
  KGroupBox* duplicate = MakePopupGroup(wndClone, "Duplicate options", 10, 10, 350, 75);
  rbDuplicateClone = MakeRadio(duplicate, "Clone", 90, 20, 90, true);
  rbDuplicateCopy = MakeRadio(duplicate, "Copy", 190, 20, 90, false);
  KLabel* cloneLabel = MakePopupLabel(duplicate, "Name in scene", 24, 46);
  edtCloneName = MakePopupEdit(duplicate, 96, 46, 240);
  KGroupBox* surface = MakePopupGroup(wndClone, "Surface options", 10, 90, 350, 55);
  rbSurfaceClone = MakeRadio(surface, "Clone", 90, 20, 90, true);
  rbSurfaceCopy = MakeRadio(surface, "Copy", 190, 20, 90, false);
  KGroupBox* splines = MakePopupGroup(wndClone, "Duplicate splines", 10, 150, 350, 95);
  rbSplinesDuplicate = MakeRadio(splines, "Duplicate splines", 90, 20, 250, true);
  rbSplinesCurrentOnly =
      MakeRadio(splines, "Only current position as keyframes", 90,
                rbSplinesDuplicate->Top() + rbSplinesDuplicate->Height() + 4, 250, false);
  rbSplinesNone =
      MakeRadio(splines, "Do not duplicate splines and current position", 90,
                rbSplinesCurrentOnly->Top() + rbSplinesCurrentOnly->Height() + 4, 250, false);
  // In the program's font the captions may need more than the widths above:
  // the label and the name edit move right, the radio buttons widen, and the
  // groups and the pop-up grow to hold them.
  const int labelWidth = FitPopupLabel(cloneLabel);
  edtCloneName->move(cloneLabel->Left() + labelWidth + 2, edtCloneName->y());
  KCaptionFit::Checks(90, {rbDuplicateClone, rbDuplicateCopy});
  KCaptionFit::Checks(90, {rbSurfaceClone, rbSurfaceCopy});
  const int splineWidth =
      KCaptionFit::Checks(250, {rbSplinesDuplicate, rbSplinesCurrentOnly, rbSplinesNone});
  const int groupWidth =
      std::max({350, edtCloneName->x() + edtCloneName->width() + 14, 90 + splineWidth + 10,
                rbDuplicateCopy->Left() + rbDuplicateCopy->Width() + 10});
  for (KGroupBox* group : {duplicate, surface, splines}) {
    group->SetBounds(group->Left(), group->Top(), groupWidth, group->Height());
  }
  wndClone->resize(groupWidth + 25, wndClone->height());
  auto* cloneButton = new KButton(wndClone);
  cloneButton->SetCaption("Clone");
  cloneButton->SetBounds((groupWidth - cloneButton->Width()) / 2,
                         wndClone->height() - 10 - cloneButton->Height(), cloneButton->Width(),
                         cloneButton->Height());
  btnCloneApply = cloneButton;

  wndRename = new KHintWindow(this);
  wndRename->resize(375, 95);
  KGroupBox* rename = MakePopupGroup(wndRename, "Change object name", 10, 10, 350, 70);
  KLabel* renameLabel = MakePopupLabel(rename, "Name in scene", 24, 20);
  edtRenameName = MakePopupEdit(rename, 24 + FitPopupLabel(renameLabel) + 2, 20, 200);
  edtRenameName->OnKeyPress = [this](QChar& c) {
    if (c.unicode() == 13) {
      CommitRename();
      return false;
    }
    return true;
  };
  btnRenameChange = new KButton(rename);
  btnRenameChange->SetCaption("Change");
  btnRenameChange->SetBounds((350 - btnRenameChange->Width()) / 2, 20 + 16 + 4,
                             btnRenameChange->Width(), btnRenameChange->Height());
  btnRenameChange->OnClick = [this](KControl*) { CommitRename(); };
  // Every way the pop-up goes (the focus leaving it, a hide from code or by
  // the pop-up itself) gives the shortcuts back, once.
  wndRename->OnExit = [this](KControl*) { renameSuspension_.reset(); };
  wndRename->OnHide = [this](KControl*) { renameSuspension_.reset(); };

  wndGroup = new KHintWindow(this);
  wndGroup->resize(450, 410);
  KGroupBox* members = MakePopupGroup(wndGroup, "Group members", 10, 10, 190, 360);
  KGroupBox* objects = MakePopupGroup(wndGroup, "Scene objects", 245, 10, 190, 175);
  KGroupBox* groups = MakePopupGroup(wndGroup, "Scene groups", 245, 195, 190, 175);
  auto makeList = [](KGroupBox* group) {
    auto* list = new KImageListBox(group);
    list->SetBounds(15, 15, group->Width() - 25, group->Height() - 50);
    return list;
  };
  lbGroupMembers = makeList(members);
  lbSceneObjects = makeList(objects);
  lbSceneGroups = makeList(groups);
  auto makeArrow = [this](const char* caption, int top) {
    auto* button = new KButton(wndGroup);
    button->SetCaption(caption);
    button->SetBounds(200 + (45 - 40) / 2, top, 40, button->Height());
    return button;
  };
  btnAddObjectToGroup = makeArrow("<<", 150);
  btnRemoveFromGroup = makeArrow(">>", 150 + btnAddObjectToGroup->Height() + 4);
  btnAddGroupToGroup =
      makeArrow("<<", btnRemoveFromGroup->Top() + btnRemoveFromGroup->Height() + 4);
  auto* apply = new KButton(wndGroup);
  apply->SetCaption("Apply");
  apply->SetBounds(245 + (190 - apply->Width()) / 2, wndGroup->height() - 5 - apply->Height(),
                   apply->Width(), apply->Height());
  btnGroupApply = apply;
  CreateTransformPopup();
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

void TfrmOmbrisk3D::UpdateToolActions() {
  bool select = false, move = false, rotate = false, scale = false, pivot = false;
  bool remove = false, clone = false;
  const bool autoKey = btnAutoKey != nullptr && btnAutoKey->Down();
  if (scene) {
    if (scene->GetSelected<KGeometryInstance>() != nullptr) {
      select = move = rotate = scale = pivot = remove = clone = true;
    } else if (const KLight* light = scene->GetSelected<KLight>()) {
      select = remove = clone = true;
      if (light->Parameters.Type == KLight::TypePoint) {
        move = autoKey;
      } else if (light->Parameters.Type == KLight::TypeDirectional) {
        move = rotate = autoKey;
      }
    } else if (const KCamera* camera = scene->GetSelected<KCamera>()) {
      select = remove = clone = true;
      if (camera->Parameters.Type >= 0 && camera->Parameters.Type <= 3) {
        move = rotate = autoKey;
      }
    } else if (scene->GetSelected<KGeometryGroup>() != nullptr) {
      select = move = rotate = scale = pivot = remove = clone = true;
    } else if (scene->Selection().HasMulti()) {
      remove = true;
    }
  }
  Action("actionSelectObject")->SetEnabled(select);
  Action("actionMoveObject")->SetEnabled(move);
  Action("actionRotateObject")->SetEnabled(rotate);
  Action("actionScaleObject")->SetEnabled(scale);
  Action("actionDeleteObject")->SetEnabled(remove);
  Action("actionCloneObject")->SetEnabled(clone);
  Action("actionCenterPivotPoint")->SetEnabled(pivot);
  Action("actionCenterPivotPointToObject")->SetEnabled(pivot);
  Action("actionMovePivotPoint")->SetEnabled(pivot);
  const bool manipulating =
      (rotate && btnRotate->Down()) || (scale && btnScale->Down()) || (move && btnMove->Down());
  const bool transform = manipulating || (pivot && btnMovePivot->Down());
  Action("actionSnap")->SetEnabled(transform);
  Action("actionManualObjectTransform")->SetEnabled(transform);
  const bool keying = manipulating && autoKey;
  btnSetKey->SetEnabled(keying);
  Action("actionSetKey")->SetEnabled(keying);
  Action("actionSetKeyGroup")->SetEnabled(keying);
  if ((!rotate && btnRotate->Down()) || (!scale && btnScale->Down()) ||
      (!pivot && btnMovePivot->Down()) || (!move && btnMove->Down())) {
    if (Action("actionMoveObject")->Enabled()) {
      Action("actionMoveObject")->Execute();
    } else if (Action("actionSelectObject")->Enabled()) {
      Action("actionSelectObject")->Execute();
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
  const bool cameras = scene && !scene->Objects().Cameras().empty();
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
