#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <vector>

class KObject;
class KHistory;
class KHistoryItem;

// A change notification that an action delivers once all its items ran.
struct KHistoryNotification {
  KObject* target = nullptr;
  KObject* sender = nullptr;
  int flags = 0;
};

// One undoable step: an ordered list of items (owned) and the queue of the
// change notifications they requested during an execution. A step under
// construction is held as a std::unique_ptr<KHistoryAction> until the
// history takes it (KHistory::AddAction); dropped before, it releases and
// deletes its items.
class KHistoryAction {
 public:
  explicit KHistoryAction(KHistory* history);
  // Releases and deletes every item, in list order.
  ~KHistoryAction();

  KHistoryAction(const KHistoryAction&) = delete;
  KHistoryAction& operator=(const KHistoryAction&) = delete;

  // Appends the item; the action owns it from then on. A null item is
  // refused (false): it only comes from a failed allocation; so is one the
  // list has no room for (logged), which is destroyed.
  bool AddItem(std::unique_ptr<KHistoryItem> item);

  // Moves every item of the other action, in its order, to the end of this
  // one; the moved items queue their notifications here from then on.
  bool MergeFrom(KHistoryAction* other);

  // Queues a notification; requests for a target already queued are OR-ed
  // into its entry, which keeps its first sender.
  void AddNotification(KObject* target, KObject* sender, int flags);

  // Runs every item in list order, delivers the queued notifications once
  // per target, empties the queue and reverses the item order for the next
  // execution.
  bool Execute();

  // Undoes a step that was never handed to the history (an import that
  // failed half-way): its items run newest first, so that chained swaps
  // end in the state from before the first item. The action is left with
  // its items in recording order.
  bool Rollback();

  void Release();
  void Reverse();

  bool IsEmpty() const { return items_.empty(); }
  std::size_t GetItemCount() const { return items_.size(); }
  const std::list<std::unique_ptr<KHistoryItem>>& GetItems() const { return items_; }
  const std::vector<KHistoryNotification>& GetNotifications() const { return notifications_; }

 private:
  std::list<std::unique_ptr<KHistoryItem>> items_;
  std::vector<KHistoryNotification> notifications_;
};
