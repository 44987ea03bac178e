/*
 * Checks how KHistory moves steps between undo and redo, and how KHistoryAction runs, merges,
 * rolls back and frees the items of a step. A FakeItem writes its name to a log when it runs, may
 * swap a value and may request a notification; a Recorder notes what reaches it and how long the
 * log was by then, which tells whether it came during or after the items. Held counts deletions to
 * show who frees an object and how often. Logs, call lists and counters are held by plain
 * pointers, so each test declares them before the objects that use them.
 */
#include "history/khistory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/kobject.h"
#include "history/khistoryaction.h"
#include "history/khistoryitem.h"
#include "support/logcapture.h"

namespace {
// Makes the next allocation through operator new fail, whoever asks for it. It resets itself, so
// one setting fails one allocation.
bool failNextAllocation = false;
}  // namespace

// The program's allocation, which one test makes fail.
void* operator new(std::size_t size) {
  if (failNextAllocation) {
    // Cleared before the throw, so that code handling the exception can allocate again.
    failNextAllocation = false;
    throw std::bad_alloc();
  }
  // malloc may return null for a size of 0, while operator new must return a valid pointer, so at
  // least one byte is asked for.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc, so both forms of delete have to hand it to
// free. The compiler may call the sized form, which has no use for the size.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

// A target that records every notification it receives, in order, together
// with how many items had run at that moment.
struct Recorder : KObject {
  struct Call {
    std::string target;
    int flags;
    // The length of the log at the time of the call. With two items, 1 means that the call came
    // between them and 2 that it came after both.
    size_t executedBefore;
  };
  Recorder(std::string name, std::vector<Call>* calls, const std::vector<std::string>* log)
      : name(std::move(name)), calls(calls), log(log) {}
  void Notify(KObject*, int flags) override { calls->push_back({name, flags, log->size()}); }
  std::string name;
  std::vector<Call>* calls;
  const std::vector<std::string>* log;
};

// An object that an item may hold outside the scene; counts its deletions.
struct Held {
  explicit Held(int* deletions) : deletions(deletions) {}
  ~Held() { ++*deletions; }
  int* deletions;
};

// An item that logs its executions, swaps a saved value with a live one,
// notifies a target and may hold an object that Release frees.
class FakeItem : public KHistoryItem {
 public:
  // With an action, requests are queued there; with a null action they go straight to the target.
  // The target and the live value are not owned.
  FakeItem(KHistoryAction* action, std::string name, std::vector<std::string>* log,
           KObject* target = nullptr, int flags = 0, int* live = nullptr, int saved = 0)
      : KHistoryItem(action),
        name(std::move(name)),
        log(log),
        target(target),
        flags(flags),
        live(live),
        saved(saved) {}
  void Notify(KObject* sender, int f) override {
    if (target != nullptr) target->Notify(sender, f);
  }
  bool Execute() override {
    log->push_back(name);
    // The swap makes the item its own inverse. With a live value of 2 and a saved 0, one run
    // leaves 0 live and 2 saved, and the next run puts 2 back.
    if (live != nullptr) std::swap(*live, saved);
    // Asks through the base class instead of calling the target, so that the action can merge the
    // requests of several items.
    if (target != nullptr) RequestNotification(target, flags);
    return true;
  }
  void Release() override {
    delete held;
    // Lets Release run again, and the destructor after it, without a second deletion, since
    // deleting null does nothing.
    held = nullptr;
  }
  ~FakeItem() override { delete held; }

  std::string name;
  std::vector<std::string>* log;
  KObject* target;
  int flags;
  int* live;
  int saved;
  // Owned by the item; a test sets it after the item is made.
  Held* held = nullptr;
};

// The arguments are forwarded with their deduced types, so a missing pointer has to be written as
// nullptr: a forwarded 0 is an int and does not convert to a pointer.
template <class... Args>
std::unique_ptr<FakeItem> Item(Args&&... args) {
  return std::make_unique<FakeItem>(std::forward<Args>(args)...);
}

// The items get no action of their own, which is enough here because they notify nobody.
std::unique_ptr<KHistoryAction> Step(std::vector<std::string>* log,
                                     std::initializer_list<const char*> names) {
  auto action = std::make_unique<KHistoryAction>(nullptr);
  for (const char* name : names) action->AddItem(Item(nullptr, name, log));
  return action;
}

using Log = std::vector<std::string>;

TEST(KHistory, UndoAndRedoRunTheItemsInOppositeOrders) {
  Log log;
  KHistory history;
  ASSERT_TRUE(history.AddAction(Step(&log, {"A", "B", "C"})));
  EXPECT_TRUE(log.empty()) << "adding a step executes nothing";

  struct {
    bool undo;
    Log expected;
  } rounds[] = {
      {true, {"C", "B", "A"}},
      {false, {"A", "B", "C"}},
      {true, {"C", "B", "A"}},
      {false, {"A", "B", "C"}},
  };
  // Two full rounds, because an undo that left the items reversed would show only in the runs
  // after it.
  for (const auto& round : rounds) {
    log.clear();
    EXPECT_TRUE(round.undo ? history.Undo() : history.Redo());
    EXPECT_EQ(log, round.expected);
  }
}

TEST(KHistory, StepsMoveBetweenTheTwoLists) {
  Log log;
  KHistory history;
  EXPECT_FALSE(history.Undo());
  EXPECT_FALSE(history.Redo());
  EXPECT_FALSE(history.AddAction(nullptr));
  EXPECT_FALSE(history.AddHistory(nullptr));

  history.AddAction(Step(&log, {"S1"}));
  history.AddAction(Step(&log, {"S2"}));
  EXPECT_TRUE(history.CanUndo());
  EXPECT_FALSE(history.CanRedo());

  EXPECT_TRUE(history.Undo());
  EXPECT_TRUE(history.CanRedo());
  EXPECT_TRUE(history.Undo());
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(history.Undo());
  EXPECT_TRUE(history.Redo());
  // Two undos ran S2 and then S1, and the redo ran S1 again. That leaves S1 to undo and S2 to
  // redo; the failed undo logged nothing.
  EXPECT_EQ(log, (Log{"S2", "S1", "S1"}));
  EXPECT_EQ(history.GetUndoCount(), 1u);
  EXPECT_EQ(history.GetRedoCount(), 1u);
}

TEST(KHistory, AddHistoryMakesAOneItemStep) {
  Log log;
  KHistory history;
  ASSERT_TRUE(history.AddHistory(Item(nullptr, "X", &log)));
  EXPECT_EQ(history.GetUndoCount(), 1u);
  history.Undo();
  EXPECT_EQ(log, Log{"X"});
}

// When the step cannot be made the item goes with it: nothing is recorded
// and nothing leaks.
TEST(KHistory, AddHistoryDropsTheItemWhenItsStepCannotBeMade) {
  LogCapture lines;
  Log log;
  int deletions = 0;
  KHistory history;
  auto item = Item(nullptr, "X", &log);
  item->held = new Held(&deletions);
  // Set only after the item and its held object exist, as any allocation in between would use up
  // the failure. Moving the item into the call allocates nothing.
  failNextAllocation = true;
  EXPECT_FALSE(history.AddHistory(std::move(item)));
  EXPECT_FALSE(failNextAllocation) << "the step's allocation was the one that failed";
  // The item was moved into the call, so its destructor has freed the held object by now.
  EXPECT_EQ(deletions, 1);
  EXPECT_EQ(history.GetUndoCount(), 0u);
  EXPECT_EQ(lines.Lines(), std::vector<std::string>{"KHistory::AddHistory Memory error"});
}

// A step under construction is handed over only when it got items; an empty
// one is dropped, and a dropped step takes its items with it.
TEST(KHistory, AStepWithoutItemsIsDropped) {
  Log log;
  int deletions = 0;
  KHistory history;
  // Giving an action its history does not record it; it still has to be handed over.
  EXPECT_FALSE(history.AddActionWithItems(std::make_unique<KHistoryAction>(&history)));
  EXPECT_FALSE(history.AddActionWithItems(nullptr));
  EXPECT_EQ(history.GetUndoCount(), 0u);
  ASSERT_TRUE(history.AddActionWithItems(Step(&log, {"A"})));
  EXPECT_EQ(history.GetUndoCount(), 1u);
  {
    // Never handed to the history, so the end of this block destroys the action together with its
    // item.
    auto abandoned = std::make_unique<KHistoryAction>(&history);
    auto item = Item(abandoned.get(), "held", &log);
    item->held = new Held(&deletions);
    abandoned->AddItem(std::move(item));
  }
  EXPECT_EQ(deletions, 1);
}

// Objects held by items of dropped steps are freed exactly once, whether the
// step is dropped by a new step, by Clear or by the history's destruction.
TEST(KHistory, DroppedStepsFreeWhatTheirItemsHoldOnce) {
  Log log;
  int deletions = 0;
  // Each call makes a step with one held object, so deletions equals the number of steps dropped
  // so far.
  auto holding = [&](const char* name) {
    auto item = Item(nullptr, name, &log);
    item->held = new Held(&deletions);
    auto action = std::make_unique<KHistoryAction>(nullptr);
    action->AddItem(std::move(item));
    return action;
  };
  {
    KHistory history;
    history.AddAction(holding("undone"));
    history.Undo();
    // A new step empties the redo list, which drops the step undone just before.
    history.AddAction(holding("kept"));
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(deletions, 1) << "the undone step was released and deleted";

    history.AddAction(holding("second"));
    history.Undo();
    // Both lists are in use here, "kept" for undo and "second" for redo. Clear drops the two,
    // which takes the count from 1 to 3.
    history.Clear();
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(deletions, 3);

    history.AddAction(holding("left for the destructor"));
  }
  EXPECT_EQ(deletions, 4);
}

TEST(KHistoryAction, DeletingAReleasedActionFreesItsHeldObjectOnce) {
  Log log;
  int deletions = 0;
  auto action = std::make_unique<KHistoryAction>(nullptr);
  auto item = Item(nullptr, "held", &log);
  item->held = new Held(&deletions);
  action->AddItem(std::move(item));
  action->Release();
  // A second Release must find nothing left to free, and neither must the destructor that runs at
  // the reset below.
  action->Release();
  EXPECT_EQ(deletions, 1);
  action.reset();
  EXPECT_EQ(deletions, 1);
}

// Notifications are merged per target and delivered after the last item, in
// the order of each target's first request.
TEST(KHistoryAction, QueuedNotificationsAreMergedPerTarget) {
  struct Request {
    const char* target;
    int flags;
  };
  // Flags are combined bit by bit, not added: 1 | 2, then 8, then 1 again give 11, where a sum
  // would give 12. A later request for a known target changes its flags but not its place, so A,
  // B, A is delivered as A, B.
  struct Case {
    std::vector<Request> requests;
    std::vector<std::pair<std::string, int>> delivered;
  } cases[] = {
      {{{"scene", 1 | 2}, {"scene", 8}, {"scene", 1}}, {{"scene", 1 | 2 | 8}}},
      {{{"A", 1}, {"B", 4}, {"A", 2}}, {{"A", 3}, {"B", 4}}},
      {{{"B", 16}, {"A", 1}, {"B", 1}}, {{"B", 17}, {"A", 1}}},
  };
  for (const Case& c : cases) {
    Log log;
    std::vector<Recorder::Call> calls;
    Recorder a("A", &calls, &log), b("B", &calls, &log), scene("scene", &calls, &log);
    auto pick = [&](const std::string& n) -> KObject* {
      return n == "A" ? &a : n == "B" ? static_cast<KObject*>(&b) : &scene;
    };
    // The items below are given this action, which is what makes them queue their requests.
    KHistoryAction action(nullptr);
    for (const Request& r : c.requests)
      action.AddItem(Item(&action, "item", &log, pick(r.target), r.flags));

    // The second run must deliver the same again, as a step is run many times by undo and redo.
    for (int run = 0; run < 2; ++run) {
      calls.clear();
      log.clear();
      action.Execute();
      // Stops the test on a mismatch, because the loop below uses one index for both lists.
      ASSERT_EQ(calls.size(), c.delivered.size());
      for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].target, c.delivered[i].first);
        EXPECT_EQ(calls[i].flags, c.delivered[i].second);
        EXPECT_EQ(calls[i].executedBefore, c.requests.size()) << "delivered after the items";
      }
      EXPECT_TRUE(action.GetNotifications().empty());
    }
  }
}

TEST(KHistoryAction, AnItemWithoutActionNotifiesDuringTheLoop) {
  Log log;
  std::vector<Recorder::Call> calls;
  Recorder target("T", &calls, &log);
  KHistoryAction action(nullptr);
  // This item has no action to queue its request in, although it sits in one. It logs its own name
  // before it notifies, so the target sees a log of one entry.
  action.AddItem(Item(nullptr, "direct", &log, &target, 1));
  action.AddItem(Item(nullptr, "after", &log));
  action.Execute();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].executedBefore, 1u) << "reached the target before the next item ran";
  EXPECT_TRUE(action.GetNotifications().empty());
}

TEST(KHistoryAction, MergeFromAppendsAndRedirectsTheItems) {
  Log log;
  std::vector<Recorder::Call> calls;
  Recorder target("T", &calls, &log);
  KHistoryAction receiver(nullptr);
  receiver.AddItem(Item(&receiver, "W", &log));
  auto other = std::make_unique<KHistoryAction>(nullptr);
  other->AddItem(Item(other.get(), "X", &log, &target, 1));
  other->AddItem(Item(other.get(), "Y", &log, &target, 2));

  EXPECT_TRUE(receiver.MergeFrom(other.get()));
  // Null counts as nothing to merge and is a success, unlike a null item given to AddItem.
  EXPECT_TRUE(receiver.MergeFrom(nullptr));
  EXPECT_TRUE(other->IsEmpty());
  // Items queue their requests in the action they point to, so the moved ones must point to the
  // receiver.
  for (const auto& item : receiver.GetItems()) EXPECT_EQ(item->GetAction(), &receiver);

  other.reset();  // the moved items must not depend on the emptied action
  receiver.Execute();
  EXPECT_EQ(log, (Log{"W", "X", "Y"}));
  ASSERT_EQ(calls.size(), 1u);
  // The flags 1 and 2 of X and Y meet in the receiver's queue and arrive as one call.
  EXPECT_EQ(calls[0].flags, 3);
  EXPECT_EQ(calls[0].executedBefore, 3u);
}

// Two edits of one value recorded in order (0 -> 1 -> 2). Executing the
// step as recorded leaves an intermediate value; a rollback restores 0.
TEST(KHistoryAction, RollbackRunsTheItemsNewestFirst) {
  struct Case {
    bool rollback;
    int expected;
    Log order;
  } cases[] = {
      {true, 0, {"second", "first"}},
      {false, 1, {"first", "second"}},
  };
  // Each item saves the value from before its edit, 0 and 1, while the live value is 2. Rollback
  // runs the second item, which leaves 1, and then the first, which leaves 0. Execute runs the
  // first, which leaves 0, and then the second, which leaves 1.
  for (const Case& c : cases) {
    Log log;
    int value = 2;
    KHistoryAction action(nullptr);
    action.AddItem(Item(&action, "first", &log, nullptr, 0, &value, 0));
    action.AddItem(Item(&action, "second", &log, nullptr, 0, &value, 1));
    c.rollback ? action.Rollback() : action.Execute();
    EXPECT_EQ(value, c.expected);
    EXPECT_EQ(log, c.order);
  }
}

TEST(KHistoryAction, RollbackLeavesTheRecordingOrder) {
  Log log;
  KHistoryAction action(nullptr);
  action.AddItem(Item(&action, "first", &log));
  action.AddItem(Item(&action, "second", &log));
  action.Rollback();
  // Rollback may only walk the list backwards, not reorder it. The cast below holds because the
  // action was given FakeItems only.
  std::vector<std::string> names;
  for (const auto& item : action.GetItems())
    names.push_back(static_cast<FakeItem*>(item.get())->name);
  EXPECT_EQ(names, (Log{"first", "second"}));
}

TEST(KHistoryAction, RefusesANullItem) {
  KHistoryAction action(nullptr);
  // A refused null is not stored either, so code that walks the items, as the tests above do, can
  // use each entry without a check.
  EXPECT_FALSE(action.AddItem(nullptr));
  EXPECT_TRUE(action.IsEmpty());
}

}  // namespace
