/*
 * Routes an undo item's change notification through its action, or directly without one.
 */
#include "history/khistoryitem.h"

#include "history/khistoryaction.h"

KHistoryItem::KHistoryItem(KHistoryAction* action) : action_(action) {}

KHistoryItem::~KHistoryItem() = default;

void KHistoryItem::RequestNotification(KObject* target, int flags) {
  // Without an action, target goes unused.
  if (action_ != nullptr)
    action_->AddNotification(target, nullptr, flags);
  else
    Notify(nullptr, flags);
}
