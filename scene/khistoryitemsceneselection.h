#pragma once

#include <vector>

#include "history/khistoryitem.h"
#include "scene/ksceneselection.h"

class KScene;

// The undo item of the scene's selection: it holds a selection (the single
// flag and id, the multi flag and id list) and exchanges it with the
// scene's on each execution, ending the picking of a pivot centre. The ids
// are not checked: the observers hear of the selection (OnSelectionChanged)
// while other items of the same step may not have run yet. Every execution
// tells the scene NotifyRedraw | NotifyModified.
class KHistoryItemSceneSelection : public KHistoryItem {
 public:
  KHistoryItemSceneSelection(KHistoryAction* action, KScene* scene, bool singleSelection,
                             unsigned selectedId, bool multiSelection,
                             const std::vector<unsigned>& selectedIds);

  void Notify(KObject* sender, int flags) override;
  bool Execute() override;
  void Release() override {}

 private:
  KScene* scene_;
  KSceneSelection selection_;
};
