/*
 * Applies a whole-profile change so that a second execution cancels the first: flags are swapped
 * with the held copy, and reversing the point order is its own inverse.
 */
#include "primitives/khistoryitemshape2.h"

#include <algorithm>

#include "core/kobject.h"
#include "primitives/kshape2.h"
#include "primitives/kshape2layer.h"

KHistoryItemShape2::KHistoryItemShape2(KHistoryAction* action, int operation, KShape2* shape)
    : KHistoryItem(action), operation_(operation), shape_(shape) {
  // The copy is taken here, so the item has to be built before the caller changes the flags.
  if (shape != nullptr) flags_ = shape->Flags;
}

void KHistoryItemShape2::Notify(KObject* sender, int flags) {
  if (shape_ != nullptr) shape_->Notify(sender, flags);
}

bool KHistoryItemShape2::Execute() {
  if (shape_ == nullptr) return false;
  switch (operation_) {
    case 0:
      for (const std::unique_ptr<KShape2Layer>& layer : shape_->Layers)
        std::reverse(layer->Points.begin(), layer->Points.end());
      break;
    case 1:
      std::swap(flags_, shape_->Flags);
      break;
    default:
      return false;
  }
  // The document changed, also when the change undone came after a save.
  RequestNotification(shape_, NotifyRedraw | NotifyRebuild | NotifyModified);
  return true;
}
