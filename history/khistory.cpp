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

bool KHistory::Undo() {
  if (undoActions.empty()) return false;
  KHistoryAction* action = undoActions.back();
  action->Execute();
  undoActions.pop_back();
  redoActions.push_back(action);
  return true;
}

bool KHistory::Redo() {
  if (redoActions.empty()) return false;
  KHistoryAction* action = redoActions.back();
  action->Execute();
  redoActions.pop_back();
  undoActions.push_back(action);
  return true;
}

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
