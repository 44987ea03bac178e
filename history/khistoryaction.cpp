#include "history/khistoryaction.h"

#include "core/kmemory.h"
#include "core/kobject.h"
#include "history/khistoryitem.h"

KHistoryAction::KHistoryAction(KHistory* /*history*/) {}

KHistoryAction::~KHistoryAction() {
  for (std::unique_ptr<KHistoryItem>& item : items_) {
    item->Release();
    item.reset();
  }
}

bool KHistoryAction::AddItem(std::unique_ptr<KHistoryItem> item) {
  if (item == nullptr) return false;
  // Without room in the list the item is refused like a null one, and goes.
  return AllocateOrLog("KHistoryAction::AddItem Memory error",
                       [&] { items_.push_back(std::move(item)); });
}

bool KHistoryAction::MergeFrom(KHistoryAction* other) {
  if (other == nullptr || other == this) return true;
  for (const std::unique_ptr<KHistoryItem>& item : other->items_) item->SetAction(this);
  items_.splice(items_.end(), other->items_);
  return true;
}

void KHistoryAction::AddNotification(KObject* target, KObject* sender, int flags) {
  for (KHistoryNotification& entry : notifications_) {
    if (entry.target == target) {
      entry.flags |= flags;
      return;
    }
  }
  notifications_.push_back(KHistoryNotification{target, sender, flags});
}

bool KHistoryAction::Execute() {
  for (const std::unique_ptr<KHistoryItem>& item : items_) item->Execute();
  // A target's Notify may queue nothing here (the items are done), but take
  // the queue first so that delivery never walks a vector that changes.
  std::vector<KHistoryNotification> queued;
  queued.swap(notifications_);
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
  for (const std::unique_ptr<KHistoryItem>& item : items_) item->Release();
}

void KHistoryAction::Reverse() { items_.reverse(); }
