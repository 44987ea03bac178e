// The main window's host: its shared state, its parts, the scene's observer
// and the window-wide refreshes.
#include "ui/mainwindow/kwindowhost.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>

#include "history/khistory.h"
#include "objects/kgeometrygroup.h"
#include "platform/kaction.h"
#include "platform/kactionlist.h"
#include "platform/kglwindow.h"
#include "platform/kshortcutsuspension.h"
#include "platform/kunicodetext.h"
#include "scene/kscene.h"
#include "ui/controls/kframecontrolbar.h"
#include "ui/controls/kframemodeler.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kimagelist.h"
#include "ui/controls/kmenustyler.h"
#include "ui/controls/kpage.h"
#include "ui/mainwindow/kdocumentcommands.h"
#include "ui/mainwindow/klayoutcommands.h"
#include "ui/mainwindow/kobjectcommands.h"
#include "ui/mainwindow/kobjectlistpanel.h"
#include "ui/mainwindow/kplaybackcommands.h"
#include "ui/mainwindow/kpublishingcommands.h"
#include "ui/mainwindow/ksurfacecommands.h"
#include "ui/mainwindow/ktransformcommands.h"
#include "ui/mainwindow/kviewspanel.h"
#include "ui/pages/kcommandstate.h"
#include "ui/pages/kpageset.h"
#include "ui/pages/kpropertypage.h"

KWindowHost::KWindowHost(QMainWindow& window)
    : window_(window),
      history_(std::make_unique<KHistory>()),
      extrudeTypeImages_(std::make_unique<KImageList>(44, 44)),
      documents_(std::make_unique<KDocumentCommands>(*this)),
      objects_(std::make_unique<KObjectCommands>(*this)),
      surfaces_(std::make_unique<KSurfaceCommands>(*this)),
      playback_(std::make_unique<KPlaybackCommands>(*this)),
      transform_(std::make_unique<KTransformCommands>(*this)),
      objectList_(std::make_unique<KObjectListPanel>(*this)),
      views_(std::make_unique<KViewsPanel>(*this)),
      layout_(std::make_unique<KLayoutCommands>(*this)),
      publishing_(std::make_unique<KPublishingCommands>(*this)) {
  extrudeTypeImages_->AddPictures(22010, 4);
}

KWindowHost::~KWindowHost() {
  // The views first (a paint must not reach a scene on its way out), then
  // the scene, then the history its undo items live in.
  views_->Detach();
  if (timeline_ != nullptr) {
    timeline_->SetScene(nullptr);
  }
  scene_.reset();
  history_.reset();
}

void KWindowHost::SetPages(std::unique_ptr<KPageSet> pages) { pageSet_ = std::move(pages); }

void KWindowHost::UpdateCaption() {
  std::string caption = ProgramTitle;
  if (scene_ && !scene_->GetPath().empty()) {
    caption += " - " + scene_->GetPath();
  }
  window_.setWindowTitle(KUnicodeText::ToQString(caption));
}

// The window's face to its parts and pages ---------------------------------

QWidget* KWindowHost::Window() { return &window_; }

KPage* KWindowHost::PageAt(int index) const { return pageSet_ ? pageSet_->Page(index) : nullptr; }

void KWindowHost::SuspendShortcuts() { SuspendActionShortcuts(); }

void KWindowHost::RestoreShortcuts() { RestoreActionShortcuts(); }

KAction* KWindowHost::Action(const std::string& name) const {
  return actions_ != nullptr ? actions_->Find(name) : nullptr;
}

KAction* KWindowHost::Action(KCommand id) const {
  if (actions_ == nullptr || actions_->Count() != static_cast<int>(CommandCount)) {
    return Action(CommandName(id));
  }
  return actions_->At(static_cast<int>(id));
}

void KWindowHost::RedrawViews() { views_->RedrawViews(); }

std::vector<KGLViewport*> KWindowHost::Views() const {
  std::vector<KGLViewport*> result;
  for (KGLWindow* view : views_->Windows()) {
    if (view != nullptr) result.push_back(view);
  }
  return result;
}

KGLWindow* KWindowHost::ActiveView() const { return views_->Active(); }

void KWindowHost::FocusActiveView() {
  // The focus given from a pop-up: a widget's focus is the keyboard's only
  // in the active window.
  if (!window_.isActiveWindow()) window_.activateWindow();
  layout_->FocusViewsOrPages();
}

void KWindowHost::BounceFocus() {
  QPointer<QWidget> focused = QApplication::focusWidget();
  layout_->FocusViewsOrPages();
  if (focused != nullptr && focused->isVisible()) {
    focused->setFocus(Qt::OtherFocusReason);
  }
}

KPage* KWindowHost::SelectedObjectPage() const {
  if (!scene_) {
    return nullptr;
  }
  const int index = KPageSet::PageOfSelection(*scene_).index;
  return index >= 0 ? pageSet_->Page(index) : nullptr;
}

void KWindowHost::ShowCentred(KHintWindow* popup) {
  const QWidget* client = window_.centralWidget();
  const int width = client != nullptr ? client->width() : window_.width();
  const int height = client != nullptr ? client->height() : window_.height();
  popup->ShowAt((width - popup->width()) / 2, (height - popup->height()) / 2);
}

void KWindowHost::StyleMenu(QWidget* menu) {
  menuStylers_.push_back(std::make_unique<KMenuStyler>(menu));
}

bool KWindowHost::ToolDown(KCommand id) const { return transform_->ToolDown(id); }

std::string KWindowHost::RefusalNote() const { return transform_->RefusalNote(); }

void KWindowHost::RefreshSelection() { OnSelectionChanged(scene_.get()); }

int KWindowHost::DroppedFrames() const { return playback_->Playing() ? playback_->Dropped() : 0; }

void KWindowHost::StoreViewports() { views_->StoreViewports(); }

void KWindowHost::InstallScene(std::unique_ptr<KScene> newScene) {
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

void KWindowHost::SceneOpened() {
  pageSet_->Page(KPageSet::GeometryButtons)->Activate();
  Action(KCommand::RotateView)->Execute();
  Action(KCommand::PerspectiveView)->Execute();
  frameBar_->SetPos(1);
  OnSceneModified(scene_.get());
  OnSelectionChanged(scene_.get());
  layout_->RestoreLayout();
  views_->RestoreViewports();
  UpdateCaption();
  scene_->ClearModified();
  history_->Clear();
  UpdateUndoActions();
}

void KWindowHost::SceneSaved() {
  OnSceneModified(scene_.get());
  UpdateCaption();
}

// The scene ----------------------------------------------------------------

void KWindowHost::ReleaseSceneRefresh() {
  if (refreshHolds_ == 0 || --refreshHolds_ > 0) return;
  const int held = heldRefreshes_;
  heldRefreshes_ = 0;
  // The selection's refresh last: it shows the page of the selection as
  // the scene now has it, and draws the views.
  if (held & HeldModified) OnSceneModified(scene_.get());
  if (held & HeldAnimation) OnAnimationChanged(scene_.get());
  if (held & HeldSelection) OnSelectionChanged(scene_.get());
  if (held & HeldRedraw) OnSceneRedraw(scene_.get());
}

bool KWindowHost::Held(int refresh) {
  if (refreshHolds_ == 0) return false;
  heldRefreshes_ |= refresh;
  return true;
}

void KWindowHost::OnSceneRedraw(KScene*) {
  if (Held(HeldRedraw)) return;
  UpdateUndoActions();
  RedrawViews();
}

void KWindowHost::OnAnimationChanged(KScene*) {
  if (Held(HeldAnimation)) return;
  if (timeline_ != nullptr) {
    timeline_->Refresh(1 | 2);
  }
}

void KWindowHost::OnSelectionChanged(KScene*) {
  if (Held(HeldSelection)) return;
  if (!scene_) {
    UpdateUndoActions();
    RedrawViews();
    return;
  }
  // An entry on the scene's own pages (the scene, the timeline) is the
  // scene's whichever object is selected: it ends as the focus leaves it,
  // with its undo step, before the pages go quiet; under the update counter
  // its end would be passed over and the scene's change left open. An entry
  // on an object's page the page itself ends, on the object it began on.
  const auto leavePages = [this] { layout_->FocusViewsOrPages(); };
  const QWidget* focused = QApplication::focusWidget();
  if (focused != nullptr && (pageSet_->Page(KPageSet::ScenePage)->isAncestorOf(focused) ||
                             pageSet_->Page(KPageSet::Timeline)->isAncestorOf(focused))) {
    leavePages();
  }
  BeginUpdate();
  leavePages();
  // The pages show the new selection's values with their handlers quiet: a
  // text or colour edit given the new value raises its change handler, and
  // a value written back would leave a change open on the object, with a
  // snapshot of now that the undo step of its next edit would restore.
  objectList_->RebuildObjectList();
  timeline_->Refresh(1 | 2);
  pageSet_->PageObject(KPageSet::Surface)->Refresh();
  // The page of the selection: chosen, titled, refreshed and shown.
  pageSet_->SelectionChanged();
  EndUpdate();
  const bool group = scene_->GetSelected<KGeometryGroup>() != nullptr;
  if (group) {
    UpdateFrameBarKeys();
  }
  transform_->UpdateToolActions();
  objectList_->SelectFromScene();
  timeline_->SyncSelection();
  if (!scene_->Selection().HasSingle()) {
    UpdateFrameBarKeys();
  }
  UpdateUndoActions();
  RedrawViews();
}

void KWindowHost::OnSceneModified(KScene*) {
  if (Held(HeldModified)) return;
  UpdateCommandStates();
  objectList_->RebuildObjectList();
  if (scene_) {
    // The page of the selection (a group's frame bar keys), then the pages
    // that show the whole scene, with their handlers quiet.
    BeginUpdate();
    pageSet_->RefreshSelectionPage();
    for (int index : {KPageSet::Surface, KPageSet::Timeline, KPageSet::ScenePage}) {
      pageSet_->PageObject(index)->Refresh();
    }
    EndUpdate();
    playback_->RefreshRange();
    views_->FollowSceneFrame();
    views_->UpdateCameraViewAction();
  }
}

void KWindowHost::UpdateUndoActions() { UpdateCommandStates(); }

KCommandState KWindowHost::CommandState() const {
  KCommandState state = KCommandState::Of(scene_.get(), history_.get());
  state.autoKey = transform_->AutoKey();
  state.moveDown = transform_->ToolDown(KCommand::MoveObject);
  state.rotateDown = transform_->ToolDown(KCommand::RotateObject);
  state.scaleDown = transform_->ToolDown(KCommand::ScaleObject);
  state.pivotDown = transform_->ToolDown(KCommand::MovePivotPoint);
  const KGLWindow* view = views_->Active();
  state.cameraSight = view != nullptr && view->GetViewMode() == ViewModeCamera;
  if (timeline_ != nullptr) {
    state.canPasteKeyValues = timeline_->CanPasteKeyValues();
    state.canPasteKeyGroup = timeline_->CanPasteAllKeys();
  }
  state.keysSelected = playback_->KeysSelectedAtPopup();
  return state;
}

void KWindowHost::UpdateCommandStates() {
  // The history goes last when the window does.
  if (!history_ || actions_ == nullptr) {
    return;
  }
  CommandState().Apply(*actions_);
}

bool KWindowHost::UpdateFrameBarKeys() {
  frameBar_->BeginUpdate();
  frameBar_->ClearKeys();
  if (scene_) {
    std::vector<int> frames;
    scene_->GetKeyFrames(KScene::KeyTracks::EditModeTrack, frames);
    for (int frame : frames) {
      frameBar_->AddKey(frame);
    }
    frames.clear();
    scene_->GetKeyFrames(KScene::KeyTracks::OtherTracks, frames);
    for (int frame : frames) {
      frameBar_->AddOtherKey(frame);
    }
  }
  frameBar_->EndUpdate();
  return true;
}
