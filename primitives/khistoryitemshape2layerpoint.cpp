/*
 * Plays one point change of a layer forwards and backwards, flipping between insertion and removal
 * or swapping values. The index is checked against the layer as it is at execution, so it only
 * fits the state that was in force when the step was recorded.
 */
#include "primitives/khistoryitemshape2layerpoint.h"

#include <utility>

#include "core/klog.h"
#include "core/kobject.h"
#include "primitives/kshape2layer.h"

KHistoryItemShape2LayerPoint::KHistoryItemShape2LayerPoint(KHistoryAction* action, int operation,
                                                           KShape2Layer* layer, int index,
                                                           const KShape2Point& point)
    : KHistoryItem(action), operation_(operation), point_(point), layer_(layer), index_(index) {}

void KHistoryItemShape2LayerPoint::Notify(KObject* sender, int flags) {
  if (layer_ != nullptr) layer_->Notify(sender, flags);
}

bool KHistoryItemShape2LayerPoint::Execute() {
  if (layer_ == nullptr || operation_ < 0 || operation_ > 3) return false;
  std::vector<KShape2Point>& points = layer_->Points;
  const long long size = static_cast<long long>(points.size());
  // An insertion may append; every other operation names an existing point.
  const long long limit = operation_ == 0 ? size : size - 1;
  // With three points an insertion may use index 0 to 3, the other operations 0 to 2; on an empty
  // layer the limit is -1, which refuses them all.
  if (index_ < 0 || index_ > limit) {
    WriteErrorLog("KHistoryItemShape2LayerPoint::Execute Index out of range (%d of %lld)", index_,
                  size);
    return false;
  }
  const auto at = points.begin() + index_;
  switch (operation_) {
    case 0:
      points.insert(at, point_);
      operation_ = 1;
      break;
    case 1:
      points.erase(at);
      operation_ = 0;
      break;
    default:
      std::swap(point_, *at);
      break;
  }
  RequestNotification(layer_, NotifyRedraw | NotifyRebuild | NotifyModified);
  return true;
}
