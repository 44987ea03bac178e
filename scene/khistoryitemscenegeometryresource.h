#pragma once

#include <memory>
#include <vector>

#include "history/khistoryitem.h"

class KGeometryResource;
class KMeshScene;

// The undo item of a geometry resource's arrival in the scene (operation 1)
// or departure (operation 0); the codes alternate with every execution.
// Going back into the scene, a resource with a creator rebuilds its mesh
// (a text registers its letters again). An operation-0 item holds the
// resource and the child resources under the ids it reserves (a text's
// letters), puts the children back before the rebuild and deletes all of
// them when released. The item hands over only its own
// resource and never puts it in place of another under the same id (both
// logged; the object stays where it was). Every execution tells the scene
// NotifyRedraw | NotifyModified.
class KHistoryItemSceneGeometryResource : public KHistoryItem {
 public:
  KHistoryItemSceneGeometryResource(KHistoryAction* action, KMeshScene* scene, int operation,
                                    KGeometryResource* resource);
  // Operation 0 of a resource already taken out of the scene, with the
  // child resources taken out with it.
  KHistoryItemSceneGeometryResource(KHistoryAction* action, KMeshScene* scene,
                                    std::unique_ptr<KGeometryResource> detached,
                                    std::vector<std::unique_ptr<KGeometryResource>> children = {});
  ~KHistoryItemSceneGeometryResource() override;

  void Notify(KObject* sender, int flags) override;
  bool Execute() override;
  void Release() override;

  int GetOperation() const { return operation_; }
  KGeometryResource* GetObject() const { return resource_; }

 private:
  KMeshScene* scene_;
  int operation_;
  KGeometryResource* resource_;
  std::unique_ptr<KGeometryResource> held_;
  std::vector<std::unique_ptr<KGeometryResource>> children_;
};
