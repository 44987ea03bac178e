#pragma once

#include "history/khistoryitem.h"
#include "objects/kbeziercontrolpoint.h"

class KBezierSpline;

// The undo item of one key of a track, holding a whole copy of the key, by
// operation:
//
// - 0: the key is out of the track. Executing inserts the copy at the index
//   and makes the item operation 1.
// - 1: the key is in the track. Executing removes the key at the index and
//   makes the item operation 0.
// - 2: a changed key; 3: a key whose selection changed. Executing exchanges
//   the copy with the key at the index.
//
// After operations 0 to 2 the tangents of the whole track are recomputed and
// the track is told 16 at once (its owner re-evaluates at the scene's
// frame); every execution then tells the track 1|2, through the item's
// action when it has one.
class KHistoryItemBezierControlPoint : public KHistoryItem {
 public:
  KHistoryItemBezierControlPoint(KHistoryAction* action, int operation, KBezierSpline* track,
                                 int index, const KBezierControlPoint& key);

  void Notify(KObject* sender, int flags) override;
  bool Execute() override;
  void Release() override {}

  int GetOperation() const { return operation_; }
  int GetIndex() const { return index_; }
  const KBezierControlPoint& GetKey() const { return key_; }

 private:
  int operation_;
  KBezierControlPoint key_;
  KBezierSpline* track_;
  int index_;
};
