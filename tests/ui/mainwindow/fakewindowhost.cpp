/*
 * Stands in for the main window in tests, owning a history, a scene and the pages, and counting
 * some of the calls made on it. The scene is built on the history and the timeline is handed the
 * scene, so swapping or tearing down starts at the dependent end. Command states are computed
 * afresh from these parts and pushed into the action list.
 */
#include "ui/mainwindow/fakewindowhost.h"

#include "history/khistory.h"
#include "platform/kactionlist.h"
#include "scene/kscene.h"
#include "ui/controls/kframemodeler.h"
#include "ui/pages/kcommandstate.h"
#include "ui/pages/kpageset.h"
#include "ui/tfrmombrisk3d.h"

FakeWindowHost::FakeWindowHost()
    : history_(std::make_unique<KHistory>()),
      scene_(std::make_unique<KScene>(history_.get())),
      actions_(new KActionList(&window_)) {
  TfrmOmbrisk3D::AddDesignedActions(actions_);
}

// The timeline lets the scene go, then the scene goes before the history its
// undo items live in.
FakeWindowHost::~FakeWindowHost() {
  if (timeline_ != nullptr) timeline_->SetScene(nullptr);
  scene_.reset();
  history_.reset();
}

KAction* FakeWindowHost::Action(const std::string& name) const { return actions_->Find(name); }

KPage* FakeWindowHost::PageAt(int index) const { return pages_ ? pages_->Page(index) : nullptr; }

bool FakeWindowHost::BuildPages(KPageContainer* container) {
  pages_ = std::make_unique<KPageSet>(*this);
  return pages_->Build(container);
}

void FakeWindowHost::SetTimeline(KFrameModeler* timeline) {
  timeline_ = timeline;
  if (timeline_ != nullptr) timeline_->SetScene(scene_.get());
}

// A toolDown_ callback, when set, answers for every command and the toolsDown_ set is then
// ignored.
bool FakeWindowHost::ToolDown(KCommand id) const {
  if (toolDown_) return toolDown_(id);
  return toolsDown_.count(id) != 0;
}

void FakeWindowHost::UpdateCommandStates() {
  ++calls.commandStateUpdates;
  KCommandState state = KCommandState::Of(scene_.get(), history_.get());
  state.autoKey = ToolDown(KCommand::AutoKey);
  state.moveDown = ToolDown(KCommand::MoveObject);
  state.rotateDown = ToolDown(KCommand::RotateObject);
  state.scaleDown = ToolDown(KCommand::ScaleObject);
  state.pivotDown = ToolDown(KCommand::MovePivotPoint);
  // With no timeline, both paste flags keep what KCommandState::Of gave them.
  if (timeline_ != nullptr) {
    state.canPasteKeyValues = timeline_->CanPasteKeyValues();
    state.canPasteKeyGroup = timeline_->CanPasteAllKeys();
  }
  state.Apply(*actions_);
}

// Needs a scene in place, since scene_ is dereferenced unchecked.
void FakeWindowHost::SceneOpened() {
  ++calls.scenesOpened;
  scene_->ClearModified();
}

void FakeWindowHost::InstallScene(std::unique_ptr<KScene> scene) {
  ++calls.scenesInstalled;
  // The old scene's undo items refer to its objects: they go first.
  history_->Clear();
  // The timeline moves to the new scene while the old one is still alive; the assignment below
  // destroys the old one.
  if (timeline_ != nullptr) timeline_->SetScene(scene.get());
  scene_ = std::move(scene);
}
