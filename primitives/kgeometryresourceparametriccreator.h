#pragma once

#include <utility>

#include "core/kmemory.h"
#include "history/khistory.h"
#include "history/kparametersedit.h"
#include "primitives/kcreatorrange.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "primitives/khistoryitemscenegeometryresourcecreatorblock.h"
#include "primitives/ktilepattern.h"

// What every creator with a parameter block of its own shares: the block,
// its snapshot and change-pending flag, the change protocol of the block
// (the same as that of the common block), the setter pattern and the Notify
// of the concrete creators. TCreator is the concrete creator class, TBlock
// its parameter block; committing a change records a
// KHistoryItemSceneGeometryResourceCreatorBlock<TCreator, TBlock>.
//
// A new creator derives from KGeometryResourceParametricCreator<itself, its
// block>, gives its setters as SetField calls with the clamped value, makes
// BeginUpdate and EndUpdate public where its pages batch changes, builds
// from a clamped copy of the block in Create, and gets its case in
// CreateGeometryResourceCreator's table; its undo item class is Item.
template <class TCreator, class TBlock>
class KGeometryResourceParametricCreator : public KGeometryResourceBaseCreator {
 public:
  using Block = TBlock;
  using Item = KHistoryItemSceneGeometryResourceCreatorBlock<TCreator, TBlock>;

  KGeometryResourceParametricCreator(KHistory* history, KGeometryResource* resource, int materialId)
      : KGeometryResourceBaseCreator(history, resource, materialId) {}

  void Notify(KObject* sender, int flags) override { NotifyCreator(sender, flags); }

  const TBlock& GetParameters() const { return CreatorParameters; }
  // Swaps the block with other, without notifying (undo items).
  // An open change of the block is closed unrecorded: its snapshot is of
  // the block that goes.
  void ExchangeParameters(TBlock& other) {
    const TBlock current = CreatorParameters;
    CreatorParameters = other;
    other = current;
    CancelChange();
  }

  // The change protocol of the creator's own block (history/kparametersedit.h).
  void BeginChange() { BlockEdit().Begin(); }
  void CommitChange() {
    BlockEdit().End(History, nullptr, [this](KHistoryAction*, const TBlock& snapshot) {
      return MakeUniqueOrLog<Item>(nullptr, nullptr, 0, static_cast<TCreator*>(this), &snapshot);
    });
  }
  void CancelChange() { BlockEdit().Cancel(); }

  // The setters of the tile pattern's fields, for the creators whose block
  // holds them (KTilingParameters); each rebuilds the mesh. A filled run of
  // 0 or less becomes 1, an empty run or an offset below 0 becomes 0.
  static constexpr bool Tiles = requires(TBlock block) {
    block.Tiling;
    block.LogicalSum;
  };
  void SetTiling(bool value, bool commit) requires Tiles {
    SetField<bool>(&TBlock::Tiling, value, commit);
  }
  void SetFilledAxis1(int value, bool commit) requires Tiles {
    SetField<std::int32_t>(&TBlock::FilledAxis1, KTilePattern::ClampFilled(value), commit);
  }
  void SetFilledAxis2(int value, bool commit) requires Tiles {
    SetField<std::int32_t>(&TBlock::FilledAxis2, KTilePattern::ClampFilled(value), commit);
  }
  void SetEmptyAxis1(int value, bool commit) requires Tiles {
    SetField<std::int32_t>(&TBlock::EmptyAxis1, KTilePattern::ClampEmpty(value), commit);
  }
  void SetEmptyAxis2(int value, bool commit) requires Tiles {
    SetField<std::int32_t>(&TBlock::EmptyAxis2, KTilePattern::ClampEmpty(value), commit);
  }
  void SetOffsetAxis1(int value, bool commit) requires Tiles {
    SetField<std::int32_t>(&TBlock::OffsetAxis1, KTilePattern::ClampOffset(value), commit);
  }
  void SetOffsetAxis2(int value, bool commit) requires Tiles {
    SetField<std::int32_t>(&TBlock::OffsetAxis2, KTilePattern::ClampOffset(value), commit);
  }
  void SetLogicalSum(int value, bool commit) requires Tiles {
    SetField<std::int32_t>(&TBlock::LogicalSum, value, commit);
  }

  TBlock CreatorParameters{};
  TBlock CreatorSnapshot{};
  bool CreatorChangePending = false;

 protected:
  // Several setter calls as one undo step and one rebuild: between the two
  // the update lock keeps every Notify from rebuilding or passing anything
  // on; EndUpdate commits (or cancels) and notifies 4|1|2 once.
  void BeginUpdate() {
    BeginChange();
    NotificationsSuspended = true;
  }
  void EndUpdate(bool commit) {
    if (commit)
      CommitChange();
    else
      CancelChange();
    NotificationsSuspended = false;
    this->Notify(this, NotifyRebuild | NotifyRedraw | NotifyModified);
  }

  // The setter pattern: the value arrives clamped; a committing call
  // records one undo step when the value differs from the snapshot; then the
  // value is stored and the creator notified (rebuilding its mesh).
  template <class T>
  void SetField(T TBlock::*field, T value, bool commit,
                int flags = NotifyRebuild | NotifyRedraw | NotifyModified) {
    StoreAndRebuild([&] { return BlockEdit().Set(field, std::move(value), commit); }, flags);
  }

  // A change of the block: store() makes it and says whether it is to be
  // recorded; the mesh is rebuilt before the change is recorded. A rebuild
  // that runs out of memory keeps the mesh it had (RebuildMesh), puts the
  // block back and records nothing, so the edit is refused with the scene
  // and its history as they were.
  template <class Store>
  void StoreAndRebuild(Store&& store, int flags) {
    if ((flags & NotifyRebuild) == 0 || NotificationsSuspended) {
      if (store()) CommitChange();
      this->Notify(this, flags);
      return;
    }
    const TBlock before = CreatorParameters;
    const TBlock snapshot = CreatorSnapshot;
    const bool pending = CreatorChangePending;
    const bool record = store();
    if (!this->RebuildMesh()) {
      CreatorParameters = before;
      CreatorSnapshot = snapshot;
      CreatorChangePending = pending;
      this->Notify(this, NotifyRedraw);
      return;
    }
    if (record) CommitChange();
    this->Notify(this, flags & ~NotifyRebuild);
  }

  // Assign of the concrete creators: the common block, then the whole
  // parameter block of a creator of the same class.
  TCreator* AssignBlock(KGeometryResourceCreator* other) {
    return AssignOwnBlock<TCreator, TBlock>(other, &TCreator::CreatorParameters);
  }

 private:
  KParametersEdit<TBlock> BlockEdit() {
    return {CreatorParameters, CreatorSnapshot, CreatorChangePending};
  }
};
