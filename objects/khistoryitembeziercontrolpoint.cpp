#include "objects/khistoryitembeziercontrolpoint.h"

#include <utility>

#include "core/kmemory.h"
#include "objects/kbezierspline.h"

KHistoryItemBezierControlPoint::KHistoryItemBezierControlPoint(KHistoryAction* action,
                                                               int operation, KBezierSpline* track,
                                                               int index,
                                                               const KBezierControlPoint& key)
    : KHistoryItem(action), operation_(operation), key_(key), track_(track), index_(index) {}

void KHistoryItemBezierControlPoint::Notify(KObject* sender, int flags) {
  if (track_ != nullptr) track_->Notify(sender, flags);
}

bool KHistoryItemBezierControlPoint::Execute() {
  if (track_ == nullptr || operation_ < 0 || operation_ > 3) return false;
  std::vector<KBezierControlPoint>& keys = track_->keys_;
  // Undo and redo bring the track back to the state the item was recorded
  // in, so the index is valid; a track changed behind the history's back
  // is left alone rather than written out of bounds.
  const bool inside = index_ >= 0 && static_cast<std::size_t>(index_) < keys.size();
  switch (operation_) {
    case 0:
      if (index_ >= 0 && static_cast<std::size_t>(index_) <= keys.size())
        TryAllocate([&] { keys.insert(keys.begin() + index_, key_); });
      operation_ = 1;
      break;
    case 1:
      if (inside) keys.erase(keys.begin() + index_);
      operation_ = 0;
      break;
    default:
      if (inside) std::swap(keys[index_], key_);
      break;
  }
  if (operation_ != 3) {
    track_->UpdateTangents();
    track_->RefreshOrder();
    Notify(nullptr, NotifyFrame);
  }
  RequestNotification(track_, NotifyRedraw | NotifyModified);
  return true;
}
