/*
 * Owns a set of actions and looks them up by walking them in the order they were added, so among
 * duplicates the earliest match wins.
 */
#include "platform/kactionlist.h"

KActionList::KActionList(QObject* owner) : QObject(owner) {}

KActionList::~KActionList() = default;

KAction* KActionList::Add(std::string name, std::string caption, std::string category,
                          std::uint16_t shortCut) {
  auto action = std::make_unique<KAction>(std::move(name));
  action->SetCaption(std::move(caption));
  action->SetCategory(std::move(category));
  action->SetShortCut(shortCut);
  // The vector may move its pointers as it grows, but the action itself stays put, so the returned
  // pointer holds while the list lives.
  actions_.push_back(std::move(action));
  return actions_.back().get();
}

KAction* KActionList::Find(const std::string& name) const {
  for (const auto& action : actions_) {
    if (action->Name() == name) return action.get();
  }
  return nullptr;
}

bool KActionList::Contains(const KAction* action) const {
  for (const auto& a : actions_) {
    if (a.get() == action) return true;
  }
  return false;
}

bool KActionList::ExecuteShortCut(std::uint16_t shortCut) {
  // Zero is the default of an action without a shortcut; without this test such an action would
  // run.
  if (shortCut == 0) return false;
  for (const auto& action : actions_) {
    if (action->ShortCut() == shortCut && action->Enabled()) return action->Execute();
  }
  return false;
}
