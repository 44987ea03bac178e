#include "scene/khistoryitemsceneselection.h"

#include <utility>

#include "core/kobject.h"
#include "scene/kscene.h"

KHistoryItemSceneSelection::KHistoryItemSceneSelection(KHistoryAction* action, KScene* scene,
                                                       bool singleSelection, unsigned selectedId,
                                                       bool multiSelection,
                                                       const std::vector<unsigned>& selectedIds)
    : KHistoryItem(action),
      scene_(scene),
      singleSelection_(singleSelection),
      selectedId_(selectedId),
      multiSelection_(multiSelection),
      selectedIds_(selectedIds) {}

void KHistoryItemSceneSelection::Notify(KObject* sender, int flags) {
  if (scene_ != nullptr) scene_->Notify(sender, flags);
}

bool KHistoryItemSceneSelection::Execute() {
  if (scene_ == nullptr) return true;
  std::swap(scene_->singleSelection, singleSelection_);
  std::swap(scene_->selectedId, selectedId_);
  std::swap(scene_->multiSelection, multiSelection_);
  std::swap(scene_->selectedIds, selectedIds_);
  scene_->pivotCenterPicking = 0;
  scene_->NotifySelectionChanged();
  RequestNotification(scene_, NotifyRedraw | NotifyModified);
  return true;
}
