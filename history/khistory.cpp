#include "history/khistory.h"

#include <cstdint>

#include "core/klog.h"
#include "core/kmemory.h"
#include "history/khistoryaction.h"
#include "history/khistoryitem.h"

KHistory::KHistory() = default;

KHistory::~KHistory() { Clear(); }

void KHistory::DropAll(Actions& actions) {
  // Detach the list first: releasing an item must never see a half-emptied
  // history.
  Actions dropped;
  dropped.swap(actions);
  for (std::unique_ptr<KHistoryAction>& action : dropped) {
    action->Release();
    action.reset();
  }
}

void KHistory::Clear() {
  DropAll(undoActions_);
  DropAll(redoActions_);
}

bool KHistory::ExecuteNewest(Actions& from, Actions& to) {
  if (from.empty()) return false;
  KHistoryAction& action = *from.back();
  const std::uint64_t failures = AllocationFailures();
  action.Execute();
  if (AllocationFailures() != failures) {
    // A step whose items ran out of memory on the way and carried on (a
    // mesh that could not be rebuilt keeps the one it had) is refused:
    // executed once more it swaps everything back, and it stays where it
    // was, to be tried again.
    WriteErrorLog("KHistory::ExecuteNewest Memory error");
    action.Execute();
    return false;
  }
  to.splice(to.end(), from, std::prev(from.end()));
  return true;
}

bool KHistory::Undo() { return ExecuteNewest(undoActions_, redoActions_); }

bool KHistory::Redo() { return ExecuteNewest(redoActions_, undoActions_); }

bool KHistory::AddAction(std::unique_ptr<KHistoryAction> action) {
  if (action == nullptr) return false;
  action->Reverse();
  // Without room for the step the edit stays done but cannot be undone: the
  // step is dropped, and what its items hold goes with it.
  if (!AllocateOrLog("KHistory::AddAction Memory error",
                     [&] { undoActions_.push_back(std::move(action)); }))
    return false;
  DropAll(redoActions_);
  return true;
}

bool KHistory::AddActionWithItems(std::unique_ptr<KHistoryAction> action) {
  if (action == nullptr || action->IsEmpty()) return false;
  return AddAction(std::move(action));
}

bool KHistory::AddHistory(std::unique_ptr<KHistoryItem> item) {
  if (item == nullptr) return false;
  std::unique_ptr<KHistoryAction> action =
      MakeUniqueOrLog<KHistoryAction>("KHistory::AddHistory Memory error", this);
  if (action == nullptr) return false;
  // An item the step has no room for is dropped there (with its line): no
  // empty step goes into the history.
  action->AddItem(std::move(item));
  return AddActionWithItems(std::move(action));
}
