/*
 * Undoes and redoes a selection change by one and the same swap: after Execute the item holds what
 * the scene had, so the next run reverses it. Notifications that reach the item are passed on to
 * the scene.
 */
#include "scene/khistoryitemsceneselection.h"

#include "core/kobject.h"
#include "scene/kscene.h"

KHistoryItemSceneSelection::KHistoryItemSceneSelection(KHistoryAction* action, KScene* scene,
                                                       bool singleSelection, unsigned selectedId,
                                                       bool multiSelection,
                                                       const std::vector<unsigned>& selectedIds)
    : KHistoryItem(action),
      scene_(scene),
      selection_(singleSelection, selectedId, multiSelection, selectedIds) {}

void KHistoryItemSceneSelection::Notify(KObject* sender, int flags) {
  if (scene_ != nullptr) scene_->Notify(sender, flags);
}

bool KHistoryItemSceneSelection::Execute() {
  // An item without a scene reports success, having nothing to exchange.
  if (scene_ == nullptr) return true;
  scene_->ExchangeSelection(selection_);
  RequestNotification(scene_, NotifyRedraw | NotifyModified);
  return true;
}
