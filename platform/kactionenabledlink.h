#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/kactionlink.h"

// Keeps a widget enabled exactly while an action is: for the buttons that
// run an action but take only its hint themselves (the object list's
// buttons, the surface page's), so that a command that would do nothing
// shows as such. The widget may go first.
class KActionEnabledLink : public KActionLink {
 public:
  KActionEnabledLink(QWidget* widget, KAction* action);
  void ActionChanged(const KAction& action) override;

 private:
  QPointer<QWidget> widget_;
};
