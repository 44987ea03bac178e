#include "core/kobject.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// An owner that collects what reaches it, and a child that handles the
// rebuild flag itself and passes the rest on, as objects of the scene do.
class Owner : public KObject {
 public:
  std::vector<int> received;
  void Notify(KObject*, int flags) override { received.push_back(flags); }
};

class Child : public KObject {
 public:
  explicit Child(Owner* owner, int* destroyed) : owner_(owner), destroyed_(destroyed) {}
  ~Child() override { ++*destroyed_; }
  int rebuilds = 0;
  void Notify(KObject*, int flags) override {
    if (NotificationsSuspended) return;
    if (flags & NotifyRebuild) ++rebuilds;
    if (int rest = flags & ~NotifyRebuild) owner_->Notify(this, rest);
  }

 private:
  Owner* owner_;
  int* destroyed_;
};

TEST(KObjectTest, FlagsAreDistinctBitsAndTravelUpward) {
  const int flags[] = {NotifyRedraw,    NotifyModified, NotifyRebuild,
                       NotifyAnimation, NotifyFrame,    NotifyCreatorRefresh};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(flags[i], 1 << i);

  Owner owner;
  int destroyed = 0;
  std::unique_ptr<KObject> child = std::make_unique<Child>(&owner, &destroyed);
  EXPECT_FALSE(child->NotificationsSuspended);
  child->Notify(nullptr, NotifyRebuild | NotifyRedraw | NotifyModified);
  child->Notify(nullptr, NotifyRebuild);
  child->NotificationsSuspended = true;
  child->Notify(nullptr, NotifyAnimation);
  EXPECT_EQ(static_cast<Child*>(child.get())->rebuilds, 2);
  EXPECT_EQ(owner.received, std::vector<int>{NotifyRedraw | NotifyModified});
  child.reset();  // through the base: the derived destructor runs
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
