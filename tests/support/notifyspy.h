#pragma once

// An owner that records the change notifications it receives instead of
// acting on them: NotifySpy<KObjectScene> for the objects, NotifySpy<KScene>
// where a whole scene is needed around it.

#include <utility>
#include <vector>

#include "core/kobject.h"

template <class TOwner>
struct NotifySpy : TOwner {
  template <class... Args>
  explicit NotifySpy(Args&&... args) : TOwner(std::forward<Args>(args)...) {}

  void Notify(KObject* sender, int flags) override {
    senders.push_back(sender);
    received.push_back(flags);
  }

  std::vector<KObject*> senders;
  std::vector<int> received;
};
