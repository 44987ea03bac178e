#pragma once

#include "history/khistoryitem.h"
#include "primitives/kshape2flags.h"

class KShape2;

// The undo item of a change of a whole 2D profile that is not about one
// point. Operation 1 exchanges the flags copied at construction with the
// profile's; operation 0 reverses the point order of every layer. Both serve
// undo and redo alike and tell the profile 1|2|4 (through the action when the
// item belongs to one). Any other operation, or no profile, changes nothing
// and reports false.
class KHistoryItemShape2 : public KHistoryItem {
 public:
  KHistoryItemShape2(KHistoryAction* action, int operation, KShape2* shape);

  void Notify(KObject* sender, int flags) override;
  bool Execute() override;
  void Release() override {}

  int GetOperation() const { return operation_; }
  const KShape2Flags& GetFlags() const { return flags_; }

 private:
  int operation_;
  KShape2* shape_;
  KShape2Flags flags_;
};
