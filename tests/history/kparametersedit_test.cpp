#include "history/kparametersedit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/kobject.h"

namespace {

struct DialRecord {
  float Value = 1.0f;
  int Steps = 4;
  std::string Label = "dial";
};

class Dial;

// The undo item of a dial's parameters: exchanges its copy with the dial's
// record.
class DialItem : public KHistoryItem {
 public:
  DialItem(KHistoryAction* action, Dial* dial, const DialRecord& record);
  void Notify(KObject*, int) override {}
  bool Execute() override;
  void Release() override {}

  Dial* dial;
  DialRecord record;
};

// An object kind on the shared path, as the scene's objects use it.
class Dial : public KObject, public KEditableParameters<Dial, DialRecord> {
 public:
  explicit Dial(KHistory* history) : history(history) {}
  void Notify(KObject* sender, int flags) override { told.push_back({sender, flags}); }
  void SetValue(float value, bool commit) {
    SetParameter(&DialRecord::Value, value < 0.0f ? 0.0f : value, commit, 1 | 2);
  }
  void SetLabel(std::string label, bool commit) {
    SetParameter(&DialRecord::Label, std::move(label), commit, 0);
  }

  KHistory* history;
  std::vector<std::pair<KObject*, int>> told;

 private:
  friend class KEditableParameters<Dial, DialRecord>;
  KHistory* ParametersHistory() const { return history; }
  std::unique_ptr<KHistoryItem> MakeParametersItem(KHistoryAction* action,
                                                   const DialRecord& snapshot) {
    return std::make_unique<DialItem>(action, this, snapshot);
  }
};

DialItem::DialItem(KHistoryAction* action, Dial* dial, const DialRecord& record)
    : KHistoryItem(action), dial(dial), record(record) {}

bool DialItem::Execute() {
  std::swap(dial->Parameters, record);
  return true;
}

// A value dragged through several calls and then committed is one undo step
// back to where the drag began; committing the value it began with records
// nothing; the values are stored and told either way.
TEST(KEditableParameters, AnEditIsOneUndoStepOrNone) {
  struct Call {
    float value;
    bool commit;
  };
  struct Case {
    const char* what;
    std::vector<Call> calls;
    std::size_t steps;
    float afterUndo;
  } cases[] = {
      {"dragged, then committed", {{2, false}, {3, false}, {4, true}}, 1, 1.0f},
      {"committed at once", {{5, true}}, 1, 1.0f},
      {"back to the start", {{2, false}, {1, true}}, 0, 1.0f},
      {"clamped to the start", {{-2, true}}, 1, 1.0f},
      {"two edits", {{2, true}, {3, true}}, 2, 2.0f},
      {"still open", {{2, false}}, 0, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KHistory history;
    Dial dial(&history);
    for (const Call& call : c.calls) dial.SetValue(call.value, call.commit);
    EXPECT_EQ(dial.Parameters.Value, c.calls.back().value < 0 ? 0.0f : c.calls.back().value);
    EXPECT_EQ(dial.told.size(), c.calls.size());
    EXPECT_EQ(dial.told.back(), (std::pair<KObject*, int>{&dial, 3}));
    EXPECT_EQ(dial.ChangePending, !c.calls.back().commit);
    ASSERT_EQ(history.GetUndoCount(), c.steps);
    history.Undo();
    EXPECT_EQ(dial.Parameters.Value, c.afterUndo);
  }
}

TEST(KEditableParameters, EndChangeRecordsIntoAnActionOrNowhere) {
  KHistory history;
  Dial dial(&history);
  dial.BeginChange();
  dial.Parameters.Steps = 9;
  dial.BeginChange();  // the snapshot keeps the state from before the first call
  KHistoryAction action(&history);
  dial.EndChange(&action);
  ASSERT_EQ(action.GetItemCount(), 1u);
  EXPECT_EQ(static_cast<DialItem*>(action.GetItems().front().get())->record.Steps, 4);
  EXPECT_EQ(history.GetUndoCount(), 0u);
  EXPECT_FALSE(dial.ChangePending);

  dial.BeginChange();
  dial.CancelChange();
  dial.EndChange();
  EXPECT_EQ(history.GetUndoCount(), 0u) << "a cancelled change records nothing";

  Dial alone(nullptr);
  alone.SetLabel("other", true);
  EXPECT_EQ(alone.Parameters.Label, "other");
  EXPECT_FALSE(alone.ChangePending) << "without a history the change still closes";
  EXPECT_TRUE(alone.told.empty()) << "no flags, nothing told";
}

}  // namespace
