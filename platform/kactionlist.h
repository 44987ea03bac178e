#pragma once

#include <QObject>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/kaction.h"

// An ordered list of actions, owned by the list. Give it the window as its
// owner: the shortcut suspension (platform/kshortcutsuspension.h) finds a
// window's lists among its children.
class KActionList : public QObject {
 public:
  explicit KActionList(QObject* owner = nullptr);
  ~KActionList() override;

  // Appends a new action and returns it.
  KAction* Add(std::string name, std::string caption, std::string category,
               std::uint16_t shortCut = 0);

  int Count() const { return static_cast<int>(actions_.size()); }
  KAction* At(int index) const { return actions_[static_cast<std::size_t>(index)].get(); }
  // The first action of that name (exact), or null.
  KAction* Find(const std::string& name) const;
  bool Contains(const KAction* action) const;

  // Runs the first enabled action of the list whose shortcut is this one;
  // false when there is none (a disabled action with that shortcut is passed
  // over, so an enabled one later in the list takes the key).
  bool ExecuteShortCut(std::uint16_t shortCut);

 private:
  std::vector<std::unique_ptr<KAction>> actions_;
};
