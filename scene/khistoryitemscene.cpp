/*
 * Swaps a stored settings record with the scene's live one and passes notifications on to the
 * scene. A null scene skips the swap and the relay.
 */
#include "scene/khistoryitemscene.h"

#include "core/kobject.h"
#include "scene/kscene.h"

KHistoryItemScene::KHistoryItemScene(KHistoryAction* action, int operation, KScene* scene,
                                     const KSceneParameters* parameters)
    : KHistoryItem(action), scene_(scene), operation_(operation) {
  if (parameters != nullptr) parameters_ = *parameters;
}

void KHistoryItemScene::Notify(KObject* sender, int flags) {
  if (scene_ != nullptr) scene_->Notify(sender, flags);
}

bool KHistoryItemScene::Execute() {
  // Afterwards parameters_ holds the settings that were live, so operation_ need not change
  // between undo and redo.
  if (scene_ != nullptr && operation_ == 0) scene_->ExchangeParameters(parameters_);
  RequestNotification(scene_, NotifyRedraw | NotifyModified | NotifyAnimation);
  return true;
}
