/*
 * Holds a command's state and passes changes on to whatever is linked to it. The setters here do
 * nothing on an equal value; otherwise they store the new one first and then call Changed, so a
 * link that reads the action while being told sees the new state.
 */
#include "platform/kaction.h"

#include <algorithm>

#include "platform/kactionlink.h"

KAction::KAction(std::string name) : name_(std::move(name)) {}

KAction::~KAction() {
  // The links outlive the action: cleared here without an ActionChanged call, their later
  // SetAction does not reach into a destroyed list.
  for (KActionLink* link : links_) link->action_ = nullptr;
}

void KAction::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  Changed();
}

void KAction::SetHint(std::string hint) {
  if (hint == hint_) return;
  hint_ = std::move(hint);
  Changed();
}

void KAction::SetShortCut(std::uint16_t shortCut) {
  if (shortCut == shortCut_) return;
  shortCut_ = shortCut;
  Changed();
}

void KAction::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Changed();
}

void KAction::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  Changed();
}

void KAction::SetAutoCheck(bool autoCheck) {
  if (autoCheck == autoCheck_) return;
  autoCheck_ = autoCheck;
  Changed();
}

bool KAction::Execute() {
  if (!enabled_) return false;
  // Turned over before OnExecute, so the links and the handler already see the new checked state.
  if (autoCheck_) SetChecked(!checked_);
  if (OnExecute) OnExecute(*this);
  return true;
}

void KAction::Changed() {
  // A link may unlink itself (or another) while it is told: walk a copy and
  // skip whoever left.
  const std::vector<KActionLink*> links = links_;
  for (KActionLink* link : links) {
    if (std::find(links_.begin(), links_.end(), link) != links_.end()) link->ActionChanged(*this);
  }
}
