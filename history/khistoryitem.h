#pragma once

class KObject;
class KHistoryAction;

// The base of every undo item. An item holds some saved state of one object
// and swaps it with the live state when it is executed, so that the same
// execution serves undo and redo.
class KHistoryItem {
 public:
  explicit KHistoryItem(KHistoryAction* action);

  // Forwards a change notification to the item's target object; does
  // nothing when the item has no target.
  virtual void Notify(KObject* sender, int flags) = 0;

  // Frees only the item's own copies of saved state, never the object the
  // item refers to.
  virtual ~KHistoryItem();

  // Swaps the saved state with the live one and requests the item's change
  // notification (see RequestNotification).
  virtual bool Execute() = 0;

  // Frees what the item holds outside the scene. Called more than once on
  // the same item; every call after the first must do nothing.
  virtual void Release() = 0;

  KHistoryAction* GetAction() const { return action_; }
  void SetAction(KHistoryAction* action) { action_ = action; }

 protected:
  // Ends an Execute: queues the notification on the item's action when it
  // belongs to one, otherwise delivers it at once through Notify with no
  // sender.
  void RequestNotification(KObject* target, int flags);

 private:
  KHistoryAction* action_;
};
