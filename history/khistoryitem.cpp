#include "history/khistoryitem.h"

#include "history/khistoryaction.h"

KHistoryItem::KHistoryItem(KHistoryAction* action) : action(action) {}

KHistoryItem::~KHistoryItem() = default;

void KHistoryItem::RequestNotification(KObject* target, int flags) {
  if (action != nullptr)
    action->AddNotification(target, nullptr, flags);
  else
    Notify(nullptr, flags);
}
