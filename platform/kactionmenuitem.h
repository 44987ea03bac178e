#pragma once

#include <QObject>

#include "platform/kactionlink.h"

class QAction;
class QMenu;

// A menu item that follows an action: its text is the action's caption and,
// right-aligned, the shortcut's text; it is enabled and checked as the
// action is, and choosing it runs the action. The shortcut is only shown:
// the key itself goes through the window's shortcut dispatch
// (platform/kshortcutdispatcher.h), never through Qt's shortcut map.
// The link lives on the menu's QAction and goes with it.
class KActionMenuItem : public QObject, public KActionLink {
 public:
  // Appends an item for the action to the menu and returns its QAction.
  static QAction* AddTo(QMenu* menu, KAction* action);

  void ActionChanged(const KAction& action) override;

 private:
  explicit KActionMenuItem(QAction* item);
  QAction* item_;
};
