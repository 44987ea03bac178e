/*
 * Keeps both ends of a link in step: action_ here and the action's links_ change together.
 */
#include "platform/kactionlink.h"

#include <algorithm>

#include "platform/kaction.h"

// Null skips the ActionChanged call, which is pure virtual by now.
KActionLink::~KActionLink() { SetAction(nullptr); }

void KActionLink::SetAction(KAction* action) {
  if (action == action_) return;
  if (action_ != nullptr) {
    auto& links = action_->links_;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
  }
  action_ = action;
  if (action_ != nullptr) {
    action_->links_.push_back(this);
    ActionChanged(*action_);
  }
}
