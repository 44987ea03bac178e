#include "history/khistoryaction.h"

#include "core/kobject.h"
#include "history/khistoryitem.h"

KHistoryAction::KHistoryAction(KHistory* /*history*/) {}

KHistoryAction::~KHistoryAction() {
  for (KHistoryItem* item : items) {
    item->Release();
    delete item;
  }
}

bool KHistoryAction::AddItem(KHistoryItem* item) {
  if (item == nullptr) return false;
  items.push_back(item);
  return true;
}

bool KHistoryAction::MergeFrom(KHistoryAction* other) {
  if (other == nullptr || other == this) return true;
  for (KHistoryItem* item : other->items) item->SetAction(this);
  items.splice(items.end(), other->items);
  return true;
}

void KHistoryAction::AddNotification(KObject* target, KObject* sender, int flags) {
  for (KHistoryNotification& entry : notifications) {
    if (entry.target == target) {
      entry.flags |= flags;
      return;
    }
  }
  notifications.push_back(KHistoryNotification{target, sender, flags});
}

bool KHistoryAction::Execute() {
  for (KHistoryItem* item : items) item->Execute();
  // A target's Notify may queue nothing here (the items are done), but take
  // the queue first so that delivery never walks a vector that changes.
  std::vector<KHistoryNotification> queued;
  queued.swap(notifications);
  for (const KHistoryNotification& entry : queued) {
    if (entry.target != nullptr) entry.target->Notify(entry.sender, entry.flags);
  }
  Reverse();
  return true;
}

bool KHistoryAction::Rollback() {
  Reverse();
  return Execute();
}

void KHistoryAction::Release() {
  for (KHistoryItem* item : items) item->Release();
}

void KHistoryAction::Reverse() { items.reverse(); }
