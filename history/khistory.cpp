#include "history/khistory.h"

#include <new>

#include "core/klog.h"
#include "history/khistoryaction.h"

KHistory::KHistory() = default;

KHistory::~KHistory() { Clear(); }

void KHistory::DropAll(std::list<KHistoryAction*>& actions) {
  // Detach the list first: releasing an item must never see a half-emptied
  // history.
  std::list<KHistoryAction*> dropped;
  dropped.swap(actions);
  for (KHistoryAction* action : dropped) {
    action->Release();
    delete action;
  }
}

void KHistory::Clear() {
  DropAll(undoActions);
  DropAll(redoActions);
}

bool KHistory::ExecuteNewest(std::list<KHistoryAction*>& from, std::list<KHistoryAction*>& to) {
  if (from.empty()) return false;
  KHistoryAction* action = from.back();
  action->Execute();
  from.pop_back();
  to.push_back(action);
  return true;
}

bool KHistory::Undo() { return ExecuteNewest(undoActions, redoActions); }

bool KHistory::Redo() { return ExecuteNewest(redoActions, undoActions); }

bool KHistory::AddAction(KHistoryAction* action) {
  if (action == nullptr) return false;
  action->Reverse();
  undoActions.push_back(action);
  DropAll(redoActions);
  return true;
}

bool KHistory::AddHistory(KHistoryItem* item) {
  if (item == nullptr) return false;
  KHistoryAction* action = new (std::nothrow) KHistoryAction(this);
  if (action == nullptr) {
    WriteErrorLog("KHistory::AddHistory Memory error");
    return false;
  }
  action->AddItem(item);
  return AddAction(action);
}
