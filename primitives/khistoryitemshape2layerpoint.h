#pragma once

#include "history/khistoryitem.h"
#include "primitives/kshape2point.h"

class KShape2Layer;

// The undo item of one point of a profile layer.
//
// Operation 0: the point is out of the layer; executing inserts it at the
// index and turns the item into operation 1. Operation 1: the point is in
// the layer at the index; executing erases it and turns the item into
// operation 0. Operations 2 (a changed point) and 3 (a changed selection)
// exchange the held point with the layer's point at the index. Each tells
// the layer 1|4|2 (through the action when the item belongs to one).
//
// An index the layer does not have (beyond its size for an insertion, not
// below it otherwise) is refused with a log line and false, as is any other
// operation or a missing layer; the layer is not touched.
class KHistoryItemShape2LayerPoint : public KHistoryItem {
 public:
  KHistoryItemShape2LayerPoint(KHistoryAction* action, int operation, KShape2Layer* layer,
                               int index, const KShape2Point& point);

  void Notify(KObject* sender, int flags) override;
  bool Execute() override;
  void Release() override {}

  int GetOperation() const { return operation_; }
  int GetIndex() const { return index_; }
  const KShape2Point& GetPoint() const { return point_; }

 private:
  int operation_;
  KShape2Point point_;
  KShape2Layer* layer_;
  int index_;
};
