#pragma once

#include <QPointer>
#include <cstdint>
#include <vector>

class KAction;
class KActionList;
class QWidget;

// Takes the shortcuts away from the main window's actions while the user
// types into a text field or a command runs an edit of its own, so that
// plain keys (S, 6, R ...) reach the field; Esc and F1 to F12, with any
// modifiers, stay in force. Suspensions nest: the shortcuts come back when
// the outermost one ends.
//
// The shortcuts taken away are kept in a store of the suspension's own, so
// the actions' tags (the settings file skips an action whose tag is not 0)
// stay as their owner set them. A restore without a suspension changes
// nothing, and an action that left its list or joined one meanwhile is left
// as it is.
class KShortcutSuspension {
 public:
  // The process's one, which the free functions below use.
  static KShortcutSuspension& Instance();

  // The first call finds the window of the control (its top-level widget)
  // and registers every action list among the window's children, in their
  // order; later calls do nothing while one of those lists still exists.
  void RegisterActionLists(QWidget* control);
  bool Registered() const { return registered_; }

  void Suspend();
  void Restore();
  // How many suspensions are in force.
  int Depth() const { return depth_; }
  // The action's own shortcut: the one held for it while suspended, else
  // the one it has. Whatever stores or shows the shortcuts asks here, so a
  // suspension in force never passes for an action without a shortcut.
  std::uint16_t ShortCutOf(const KAction& action) const;

 private:
  struct Saved {
    QPointer<KActionList> list;
    KAction* action;
    std::uint16_t shortCut;
  };
  std::vector<QPointer<KActionList>> lists_;
  std::vector<Saved> saved_;
  bool registered_ = false;
  int depth_ = 0;
};

void RegisterActionLists(QWidget* control);
void SuspendActionShortcuts();
void RestoreActionShortcuts();

// A suspension for a scope: it ends on every way out of the scope.
class KSuspendedShortcuts {
 public:
  explicit KSuspendedShortcuts(KShortcutSuspension& suspension = KShortcutSuspension::Instance());
  KSuspendedShortcuts(const KSuspendedShortcuts&) = delete;
  KSuspendedShortcuts& operator=(const KSuspendedShortcuts&) = delete;
  ~KSuspendedShortcuts();

 private:
  KShortcutSuspension& suspension_;
};
