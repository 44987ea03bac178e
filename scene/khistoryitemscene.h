#pragma once

#include "history/khistoryitem.h"
#include "scene/ksceneparameters.h"

class KScene;

// The undo item of the scene settings: operation 0 exchanges the record it
// holds with the scene's parameters, whole, so that one execution undoes
// and the next redoes. Other operations change nothing. Every execution
// tells the scene NotifyRedraw | NotifyModified | NotifyAnimation.
class KHistoryItemScene : public KHistoryItem {
 public:
  // Holds a copy of the record, or the defaults when there is none.
  KHistoryItemScene(KHistoryAction* action, int operation, KScene* scene,
                    const KSceneParameters* parameters);

  void Notify(KObject* sender, int flags) override;
  bool Execute() override;
  void Release() override {}

  int GetOperation() const { return operation_; }
  const KSceneParameters& GetParameters() const { return parameters_; }

 private:
  KScene* scene_;
  int operation_;
  KSceneParameters parameters_;
};
