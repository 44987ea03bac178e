#pragma once

class KAction;

// What follows an action: a menu item, a button. The action tells each of
// its links when its caption, hint, shortcut, enabled or checked state
// changes; a button runs the action with Action()->Execute() when clicked.
// A link unlinks itself when it is destroyed, and an action that goes first
// leaves its links without one.
class KActionLink {
 public:
  KActionLink() = default;
  KActionLink(const KActionLink&) = delete;
  KActionLink& operator=(const KActionLink&) = delete;
  virtual ~KActionLink();

  // Links to the action (null: to none), leaving the one before, and takes
  // over its state at once through ActionChanged.
  void SetAction(KAction* action);
  KAction* Action() const { return action_; }

  // The action's state changed (or the link was made).
  virtual void ActionChanged(const KAction& action) = 0;

 private:
  friend class KAction;
  KAction* action_ = nullptr;
};
