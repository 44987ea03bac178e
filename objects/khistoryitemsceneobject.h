#pragma once

#include <memory>
#include <utility>

#include "core/kobject.h"
#include "history/khistoryitem.h"
#include "objects/kobjectscene.h"

// The undo item of one object that the scene keeps by id (a material, a
// texture; lights, cameras, instances and groups alike), by operation:
//
// - 1: the object is in the scene. Executing takes it out of the scene's map
//   (the item then holds it) and makes the item operation 0.
// - 0: the item holds the object taken out. Executing puts it back and makes
//   the item operation 1. Releasing an operation-0 item destroys the object.
//
// The scene only hands over the very object of the item and never lets it
// replace another object under the same id (the scene logs either): the
// code still alternates, but the object stays where it was, so it is never
// deleted twice nor lost. An item still holding an object when it is
// destroyed deletes it.
// - 2: the item holds a copy of a parameters record (the one given, or the
//   record's defaults). Executing exchanges it with the object's current
//   Parameters, so the same execution serves undo and redo.
//
// Every execution closes the object's open change, if any, without
// recording it: its snapshot is of a state the execution has just left, and
// a later commit would record that state as the one before its own step.
// It then tells the scene 1|2|8 with no sender, through the item's action
// when it has one, at once otherwise. Nothing else of the object is called.
template <class TObject, class TRecord>
class KHistoryItemSceneObject : public KHistoryItem {
 public:
  KHistoryItemSceneObject(KHistoryAction* action, KObjectScene* scene, int operation,
                          TObject* object, const TRecord* record)
      : KHistoryItem(action), scene_(scene), operation_(operation), object_(object) {
    if (record != nullptr) record_ = *record;
  }
  // Operation 0 of an object already taken out of the scene.
  KHistoryItemSceneObject(KHistoryAction* action, KObjectScene* scene,
                          std::unique_ptr<TObject> detached)
      : KHistoryItem(action),
        scene_(scene),
        operation_(0),
        object_(detached.get()),
        held_(std::move(detached)) {}

  void Notify(KObject* sender, int flags) override {
    if (scene_ != nullptr) scene_->Notify(sender, flags);
  }

  bool Execute() override {
    switch (operation_) {
      case 1:
        operation_ = 0;
        if (scene_ != nullptr && object_ != nullptr && held_ == nullptr) {
          held_ = scene_->Detach(*object_);
        }
        break;
      case 0:
        operation_ = 1;
        if (scene_ != nullptr && held_ != nullptr) held_ = scene_->Attach(std::move(held_));
        break;
      case 2:
        ExchangeParameters();
        break;
      default:
        ExecuteOther();
        break;
    }
    if (object_ != nullptr) object_->CancelChange();
    RequestNotification(scene_, NotifyRedraw | NotifyModified | NotifyAnimation);
    return true;
  }

  void Release() override {
    if (operation_ == 0) held_.reset();
  }

  int GetOperation() const { return operation_; }
  TObject* GetObject() const { return object_; }
  const TRecord& GetRecord() const { return record_; }

 protected:
  // The operations of a kind of its own (the texture's 3).
  virtual void ExecuteOther() {}
  // Operation 2: the whole record. A kind whose record holds what operation
  // 2 must leave alone (the texture's picture) exchanges only the rest.
  virtual void ExchangeParameters() {
    if (object_ == nullptr) return;
    TRecord current = object_->Parameters;
    object_->Parameters = record_;
    record_ = std::move(current);
  }
  TRecord& Record() { return record_; }

 private:
  KObjectScene* scene_;
  int operation_;
  TObject* object_;
  // The object while the item holds it (operation 0).
  std::unique_ptr<TObject> held_;
  TRecord record_{};
};
