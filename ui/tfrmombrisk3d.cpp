// The main window's lifecycle and the building of its panels, in which each
// part fills its share.
#include "ui/tfrmombrisk3d.h"

#include <QCloseEvent>
#include <QEvent>

#include "core/klog.h"
#include "platform/kactionlist.h"
#include "platform/kprompter.h"
#include "platform/kshortcutsuspension.h"
#include "scene/kscene.h"
#include "ui/controls/kcontrolscontainer.h"
#include "ui/controls/kframecontrolbar.h"
#include "ui/controls/kframemodeler.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kimagelist.h"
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
#include "ui/mainwindow/ktransformcommands.h"
#include "ui/mainwindow/kviewspanel.h"
#include "ui/pages/kpageset.h"

TfrmOmbrisk3D::TfrmOmbrisk3D(QWidget* parent)
    : QMainWindow(parent), host_(std::make_unique<KWindowHost>(*this)) {
  // The list outlives the timeline that shows it.
  ilTimeline_ = std::make_unique<KImageList>(26, 23);
  ilTimeline_->AddPictures(KTimelineRows::ImagePictures, KTimelineRows::ImageCount);
  setWindowTitle("Ombrisk 3D");
  setMinimumSize(100, 100);
}

// Defaulted here and not in the header, because deleting the image list needs the full KImageList
// type, which the header only declares.
TfrmOmbrisk3D::~TfrmOmbrisk3D() = default;

// The order matters: the caption follows the folders, the settings and action lists follow the
// user interface, and the scene comes last. A failed interface returns before any settings are
// loaded.
bool TfrmOmbrisk3D::FormCreate() {
  host_->Folders() = KWorkingFolders::Resolve(KWorkingFolders::UserDocumentsFolder(),
                                              KWorkingFolders::ProgramDataFolder());
  host_->UpdateCaption();
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(0x63, 0x63, 0x5D));
  setPalette(palette);
  setAutoFillBackground(true);
  // Replaces the 100 by 100 minimum that the constructor set.
  setMinimumSize(980, 700);
  if (!CreateUserInterface()) {
    return false;
  }
  host_->Documents().LoadSettings();
  // The bottom panel passed here exists only after CreateUserInterface has stored it in the
  // layout's record.
  RegisterActionLists(host_->Layout().Get().bottom);
  host_->BeginUpdate();
  // The scene works on the host's history, and its ownership moves to the host; from here on it is
  // reached through host_->Scene().
  host_->InstallScene(std::make_unique<KScene>(host_->History()));
  host_->OnSceneModified(host_->Scene());
  host_->EndUpdate();
  return true;
}

void TfrmOmbrisk3D::TellFolderNote() {
  // The note belongs to the folders resolved in FormCreate, so this has to be called after it.
  const std::string& note = host_->Folders().note;
  if (note.empty()) return;
  KPrompter::Message message;
  message.caption = "Warning";
  message.text = note;
  message.icon = KPrompter::Icon::Warning;
  Prompter().ShowMessage(message, this);
}

// The Close command arrives here too, through close(). When AskSaveChanges returns false the event
// is ignored, the window stays open and the settings are not written.
void TfrmOmbrisk3D::closeEvent(QCloseEvent* event) {
  host_->BounceFocus();
  if (!host_->Documents().AskSaveChanges()) {
    event->ignore();
    return;
  }
  host_->Documents().SaveSettings();
  event->accept();
}

// Goes through the children recursively, hiding the hint windows at each level. It runs when the
// window becomes active and, through the handler made in BindActions, when the application's state
// changes. A null component is accepted and does nothing.
void TfrmOmbrisk3D::HideHintWindows(QObject* component) {
  if (component == nullptr) {
    return;
  }
  for (QObject* child : component->children()) {
    // A pop-up that is opening stays: the activation it asked for comes
    // after this one.
    if (auto* hint = dynamic_cast<KHintWindow*>(child);
        hint != nullptr && !hint->TakingActivation()) {
      // HideWindow must neither delete the hint nor change the component's children: the loop
      // walks the live child list, and child is used again just below.
      hint->HideWindow();
    }
    // Only widgets are descended into, so a hint window whose parent is a plain object, such as an
    // action, is not found from above.
    if (child->isWidgetType()) {
      HideHintWindows(child);
    }
  }
}

void TfrmOmbrisk3D::changeEvent(QEvent* event) {
  // Qt sends ActivationChange on losing activation as well as on gaining it; isActiveWindow lets
  // only the gain through.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && !isMinimized()) {
    HideHintWindows(this);
  }
  QMainWindow::changeEvent(event);
}

// The panels ---------------------------------------------------------------

bool TfrmOmbrisk3D::CreateUserInterface() {
  // The actions must come first, since the menu items look them up through the host. If they fail,
  // the menus are not tried.
  if (!CreateActions() || !CreateMenus()) {
    WriteErrorLog("TfrmOmbrisk3D::CreateUserInterface The actions or menus cannot be made");
    return false;
  }
  auto* client = new QWidget(this);
  setCentralWidget(client);
  // The panels are built at the window's smallest size, so that what is
  // anchored inside them keeps its distances from there.
  client->resize(980, 680);
  // A reference to the layout's own record, not a copy: CreatePageContainer fills in the same
  // record, and FormCreate later reads the bottom panel from it.
  KLayoutCommands::Panels& panels = host_->Layout().Get();
  panels.bottom = new KPanel(client);
  panels.bottom->setObjectName("pnlBottom");
  panels.bottom->SetColor(KMainWindowHost::FormColor);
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
  panels.objectList->SetColor(KMainWindowHost::FormColor);
  // The splitter's height is subtracted, so the splitter has to be made before this panel. With a
  // splitter 5 pixels high, 680 - 320 - 5 leaves 355.
  panels.objectList->SetBounds(0, 0, 200, client->height() - 320 - panels.bottomSplitter->height());
  panels.objectList->SetAlign(KAlign::Left);
  if (!host_->ObjectList().Create(panels.objectList)) {
    WriteErrorLog("TfrmOmbrisk3D::CreateUserInterface The object list cannot be made");
    return false;
  }
  panels.objectListSplitter = new KSplitter(client);
  panels.objectListSplitter->setObjectName("splObjectList");
  panels.objectListSplitter->SetAlign(KAlign::Left);
  panels.objectListSplitter->SetMinResizeOffset(180);
  panels.views = new KPanel(client);
  panels.views->setObjectName("pnlViews");
  panels.views->SetColor(KMainWindowHost::FormColor);
  // The views take the width that remains: with a splitter 5 pixels wide they start at 205 and are
  // 775 wide, ending at 980.
  panels.views->SetBounds(200 + panels.objectListSplitter->width(), 0,
                          client->width() - 200 - panels.objectListSplitter->width(),
                          panels.objectList->height());
  panels.views->SetAlign(KAlign::Client);
  CreateKeyStrip(panels.views);
  host_->ViewsPanel().Create(panels.views);
  host_->Transform().UpdateToolActions();
  host_->Objects().CreatePopups();
  host_->ObjectList().CreateRenamePopup();
  host_->Transform().CreatePopup();
  // The commands are bound once the panels, pages and pop-ups exist. No scene is installed yet, so
  // whatever runs during this build must manage without one.
  BindActions();
  host_->UpdateFrameBarKeys();
  return true;
}

bool TfrmOmbrisk3D::CreatePageContainer(KPanel* panel) {
  KLayoutCommands::Panels& panels = host_->Layout().Get();
  panels.toolStrip = new KControlsContainer(panel);
  panels.toolStrip->setObjectName("toolStrip");
  panels.toolStrip->SetAlign(KAlign::None);
  panels.toolStrip->SetColor(KMainWindowHost::FormColor);
  // At the starting panel width of 980 the strip begins at 230 and ends flush with the right edge,
  // where the anchors hold it.
  panels.toolStrip->SetBounds(panel->Width() - 750, 2, 750, 32);
  panels.toolStrip->SetAnchors(KAlignment::AnchorTop | KAlignment::AnchorRight);
  host_->Transform().AddToolButtons(panels.toolStrip);
  host_->ViewsPanel().AddToolButtons(panels.toolStrip);

  panels.roundPages = new KRoundPageContainer(panel);
  panels.roundPages->setObjectName("roundPages");
  panels.roundPages->SetAlign(KAlign::None);
  // The pages begin at 34, where the tool strip ends (2 + 32). In a panel 320 high they are 284
  // high, so they end at 318 and leave 2 pixels below.
  panels.roundPages->SetBounds(5, 34, panel->Width() - 10, panel->Height() - 36);
  panels.roundPages->SetAnchors(KAlignment::AnchorLeft | KAlignment::AnchorTop |
                                KAlignment::AnchorRight | KAlignment::AnchorBottom);
  auto* createModify = new KPage(panels.roundPages, true);
  createModify->setObjectName("pageCreateModify");
  createModify->SetTitle("Create & modify");
  panels.pageContainer = new KPageContainer(createModify);
  panels.pageContainer->setObjectName("pageContainer");
  panels.pageContainer->SetAlign(KAlign::Client);
  host_->SetPages(std::make_unique<KPageSet>(*host_));
  // The page set now belongs to the host, so the pointer is fetched back from it before building.
  KPageSet* pages = host_->Pages();
  if (!pages->Build(panels.pageContainer)) {
    return false;
  }
  pages->Page(KPageSet::GeometryButtons)->Activate();
  // The timeline is a child of the Timeline page, so it can be made only after Build has
  // succeeded.
  auto* timeline = new KFrameModeler(pages->Page(KPageSet::Timeline));
  timeline->SetAlign(KAlign::Client);
  timeline->SetObjectTypeImages(ilTimeline_.get());
  // Changes in the timeline go to the playback part, as those of the frame bar do in
  // CreateKeyStrip.
  timeline->OnChange = [this](KControl*) { host_->Playback().FollowTimeline(); };
  timeline->OnSelectionChange = [this](KControl*) { host_->BounceFocus(); };
  host_->SetTimeline(timeline);
  return true;
}

void TfrmOmbrisk3D::CreateKeyStrip(KPanel* panel) {
  // Auto key and Set key, then the frame bar, under the views.
  auto* strip = new KPanel(panel);
  strip->setObjectName("pnlKeyStrip");
  strip->SetColor(0x141414);
  strip->SetBounds(0, panel->height() - 36, panel->width(), 36);
  strip->SetAlign(KAlign::Bottom);
  // The key buttons go in before the frame bar, which is aligned to fill the rest of the strip.
  host_->Transform().AddKeyButtons(strip);
  auto* frameBar = new KFrameControlBar(strip);
  frameBar->setObjectName("frameBar");
  frameBar->SetAlign(KAlign::Client);
  frameBar->OnChange = [this](KControl*) { host_->Playback().FollowFrameBar(); };
  host_->SetFrameBar(frameBar);
}
