/*
 * Copies an action's enabled state to a widget, at linking and on each change after.
 */
#include "platform/kactionenabledlink.h"

#include "platform/kaction.h"

KActionEnabledLink::KActionEnabledLink(QWidget* widget, KAction* action) : widget_(widget) {
  // Must follow widget_'s initialisation: it calls ActionChanged at once.
  SetAction(action);
}

void KActionEnabledLink::ActionChanged(const KAction& action) {
  if (widget_ != nullptr) {
    widget_->setEnabled(action.Enabled());
  }
}
