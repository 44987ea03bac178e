/*
 * Moves a geometry resource and its child resources between a scene and this history item, one
 * direction per execution. While they are out of the scene, held_ and children_ own them;
 * resource_ is a plain pointer that identifies the resource in both states. operation_ names the
 * next step, 0 to insert and 1 to remove, and Execute flips it each time.
 */
#include "scene/khistoryitemscenegeometryresource.h"

#include <utility>

#include "core/klog.h"
#include "core/kmemory.h"
#include "core/kobject.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kmeshscene.h"

KHistoryItemSceneGeometryResource::KHistoryItemSceneGeometryResource(KHistoryAction* action,
                                                                     KMeshScene* scene,
                                                                     int operation,
                                                                     KGeometryResource* resource)
    : KHistoryItem(action), scene_(scene), operation_(operation), resource_(resource) {}

// Members initialise in declaration order, so resource_ has to be declared before held_; after the
// move detached.get() would be null.
KHistoryItemSceneGeometryResource::KHistoryItemSceneGeometryResource(
    KHistoryAction* action, KMeshScene* scene, std::unique_ptr<KGeometryResource> detached,
    std::vector<std::unique_ptr<KGeometryResource>> children)
    : KHistoryItem(action),
      scene_(scene),
      operation_(0),
      resource_(detached.get()),
      held_(std::move(detached)),
      children_(std::move(children)) {}

KHistoryItemSceneGeometryResource::~KHistoryItemSceneGeometryResource() = default;

void KHistoryItemSceneGeometryResource::Notify(KObject* sender, int flags) {
  if (scene_ != nullptr) scene_->Notify(sender, flags);
}

bool KHistoryItemSceneGeometryResource::Execute() {
  if (operation_ == 0) {
    operation_ = 1;
    if (scene_ != nullptr && held_ != nullptr) {
      const unsigned id = held_->Id;
      if (scene_->GetGeometryResource(id) != nullptr) {
        WriteErrorLog("KHistoryItemSceneGeometryResource::Execute another resource holds id %u",
                      id);
      } else {
        // The children first, so that the rebuild finds and keeps them.
        for (std::unique_ptr<KGeometryResource>& child : children_) {
          if (child != nullptr) scene_->AddGeometryResource(std::move(child));
        }
        children_.clear();
        // held_ is empty after the move, so the creator is reached through resource_, and only
        // when the scene accepted the resource.
        if (scene_->AddGeometryResource(std::move(held_)) && resource_->Creator != nullptr) {
          resource_->Creator->Create();
        }
      }
    }
  } else if (operation_ == 1) {
    operation_ = 0;
    // An insertion refused for a taken id leaves held_ set, and this test then keeps the removal
    // from running.
    if (scene_ != nullptr && resource_ != nullptr && held_ == nullptr) {
      KGeometryResource* entry = scene_->GetGeometryResource(resource_->Id);
      // The id alone is not enough, since another resource may have taken it; only the same object
      // is removed.
      if (entry == resource_) {
        held_ = scene_->RemoveGeometryResource(resource_->Id);
        const int count = resource_->GetChildResourceCount();
        // Child ids follow the parent's: a resource with id 10 and two children takes out 11 and
        // 12.
        for (int i = 1; i <= count; ++i) {
          std::unique_ptr<KGeometryResource> child =
              scene_->RemoveGeometryResource(resource_->Id + static_cast<unsigned>(i));
          // A child that cannot be kept goes now, as it would with the
          // rebuild that replaces it.
          if (child != nullptr) TryAllocate([&] { children_.push_back(std::move(child)); });
        }
      } else if (entry != nullptr) {
        WriteErrorLog(
            "KHistoryItemSceneGeometryResource::Execute resource %u is not the one in the "
            "scene",
            resource_->Id);
      }
    }
  }
  RequestNotification(scene_, NotifyRedraw | NotifyModified);
  return true;
}

void KHistoryItemSceneGeometryResource::Release() {
  // With operation_ at 1 the next step would be a removal, and nothing is freed here.
  if (operation_ != 0) return;
  held_.reset();
  children_.clear();
}
