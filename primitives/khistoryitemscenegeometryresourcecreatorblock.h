#pragma once

#include <type_traits>

#include "core/kobject.h"
#include "history/khistoryitem.h"
#include "primitives/kgeometryresourcebasecreatorparameters.h"

class KGeometryResourceBaseCreator;

// The undo item of a committed change of a creator's parameter block.
//
// It holds a copy of a block (the one given at construction, the block's
// defaults when none is given). Executing it with operation 0 exchanges that
// copy with the creator's current block, so the same execution serves undo
// and redo; with any other operation nothing is exchanged. Either way the
// creator is then told 1|2|4 with no sender (through the action's queue
// when the item belongs to one, at once otherwise), which rebuilds its mesh
// from the block now in force. Nothing is clamped on the way: the block goes
// back exactly as it was recorded.
//
// For the common block the item works on the creator's common parameters;
// for every other block on the creator's own block (ExchangeParameters).
template <class TCreator, class TBlock>
class KHistoryItemSceneGeometryResourceCreatorBlock : public KHistoryItem {
 public:
  KHistoryItemSceneGeometryResourceCreatorBlock(KHistoryAction* action, int operation,
                                                TCreator* creator, const TBlock* block)
      : KHistoryItem(action), operation_(operation), creator_(creator) {
    if (block != nullptr) block_ = *block;
  }

  void Notify(KObject* sender, int flags) override {
    if (creator_ != nullptr) creator_->Notify(sender, flags);
  }

  bool Execute() override {
    if (operation_ == 0 && creator_ != nullptr) {
      if constexpr (std::is_same_v<TBlock, KGeometryResourceBaseCreatorParameters>)
        creator_->ExchangeCommonParameters(block_);
      else
        creator_->ExchangeParameters(block_);
    }
    RequestNotification(creator_, NotifyRedraw | NotifyModified | NotifyRebuild);
    return true;
  }

  void Release() override {}

  int GetOperation() const { return operation_; }
  TCreator* GetCreator() const { return creator_; }
  const TBlock& GetBlock() const { return block_; }

 private:
  int operation_;
  TCreator* creator_;
  TBlock block_{};
};

// The item of the common block; a creator's own block has its item as the
// creator's Item (KGeometryResourceParametricCreator).
using KHistoryItemSceneGeometryResourceBaseCreator =
    KHistoryItemSceneGeometryResourceCreatorBlock<KGeometryResourceBaseCreator,
                                                  KGeometryResourceBaseCreatorParameters>;
