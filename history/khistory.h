#pragma once

#include <cstddef>
#include <list>

class KHistoryAction;
class KHistoryItem;

// The undo and redo steps of the whole run. The history owns every action in
// both lists and releases and deletes it when it leaves.
class KHistory {
 public:
  KHistory();
  ~KHistory();

  KHistory(const KHistory&) = delete;
  KHistory& operator=(const KHistory&) = delete;

  void Clear();
  bool Undo();
  bool Redo();
  bool CanUndo() const { return !undoActions.empty(); }
  bool CanRedo() const { return !redoActions.empty(); }

  // Makes an action that its caller has already carried out the newest
  // step and drops the redo steps. Nothing is executed.
  bool AddAction(KHistoryAction* action);

  // Wraps one item in a new action and adds it.
  bool AddHistory(KHistoryItem* item);

  std::size_t GetUndoCount() const { return undoActions.size(); }
  std::size_t GetRedoCount() const { return redoActions.size(); }

 private:
  static void DropAll(std::list<KHistoryAction*>& actions);
  // Executes the newest action of from and moves it to the end of to.
  static bool ExecuteNewest(std::list<KHistoryAction*>& from, std::list<KHistoryAction*>& to);

  std::list<KHistoryAction*> undoActions;
  std::list<KHistoryAction*> redoActions;
};
