#pragma once

#include <cstddef>
#include <list>
#include <memory>

class KHistoryAction;
class KHistoryItem;

// The undo and redo steps of the whole run. The history owns every action in
// both lists and releases and deletes it when it leaves.
//
// An undo step is built as a std::unique_ptr<KHistoryAction>, which owns the
// items added to it; handing it to AddAction (or AddActionWithItems) gives it
// to the history. A step that is dropped instead, on any path, releases and
// deletes its items with it.
class KHistory {
 public:
  KHistory();
  ~KHistory();

  KHistory(const KHistory&) = delete;
  KHistory& operator=(const KHistory&) = delete;

  void Clear();
  bool Undo();
  bool Redo();
  bool CanUndo() const { return !undoActions_.empty(); }
  bool CanRedo() const { return !redoActions_.empty(); }

  // Makes an action that its caller has already carried out the newest
  // step and drops the redo steps. Nothing is executed. False for null.
  bool AddAction(std::unique_ptr<KHistoryAction> action);
  // The same for an action that got items; an empty one is dropped (false).
  bool AddActionWithItems(std::unique_ptr<KHistoryAction> action);

  // Wraps one item in a new action and adds it. False for a null item, and
  // with "KHistory::AddHistory Memory error" when the action cannot be
  // made; the item is destroyed then.
  bool AddHistory(std::unique_ptr<KHistoryItem> item);

  std::size_t GetUndoCount() const { return undoActions_.size(); }
  std::size_t GetRedoCount() const { return redoActions_.size(); }

 private:
  using Actions = std::list<std::unique_ptr<KHistoryAction>>;

  static void DropAll(Actions& actions);
  // Executes the newest action of from and moves it to the end of to.
  static bool ExecuteNewest(Actions& from, Actions& to);

  Actions undoActions_;
  Actions redoActions_;
};
