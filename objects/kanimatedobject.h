#pragma once

#include <memory>
#include <string>
#include <utility>

#include "core/kmemory.h"
#include "core/kobject.h"
#include "core/kpoint.h"
#include "core/krotate.h"
#include "history/khistoryaction.h"
#include "history/kparametersedit.h"
#include "objects/kobjectscene.h"
#include "objects/ksplinecontainer.h"

class KHistory;

// What the animated objects (cameras, lights, geometry instances and
// groups) share around their parameters record: the history, the scene and
// the id, the change protocol of KEditableParameters, and the notification
// rule of their tracks. TOwner gives SetFrame(int) besides what
// KEditableParameters asks of it.
template <class TOwner, class TRecord>
class KAnimatedObject : public KSplineContainer, public KEditableParameters<TOwner, TRecord> {
 public:
  // Nothing while notifications are suspended; flag 16 re-evaluates the
  // tracks at the scene's frame; the other flags go to the scene with this
  // object as sender, unless the scene itself sent them.
  void Notify(KObject* sender, int flags) override {
    if (NotificationsSuspended) return;
    if ((flags & NotifyFrame) != 0) {
      if (Scene != nullptr) static_cast<TOwner*>(this)->SetFrame(Scene->GetCurrentFrame());
      flags &= ~NotifyFrame;
    }
    if (flags != 0 && Scene != nullptr && sender != Scene) Scene->Notify(this, flags);
  }

  // The pose setters of the transform panel and the drag code; they notify
  // nothing (their callers redraw or create keys). A committing call records
  // the change when the pose moved from the snapshot's. RotateBy turns the
  // angles by the increment with KRotate::Rotate; while not committing, both
  // rotation setters also feed RotationAccumulator.
  void SetPosition(const KPoint& position, bool commit) {
    this->BeginChange();
    ClosePoseChange(commit, position != this->ParametersSnapshot.Position);
    this->Parameters.Position = position;
  }
  void RotateBy(const KRotate& increment, bool commit) {
    if (!commit) RotationAccumulator.Rotate(increment);
    this->BeginChange();
    this->Parameters.Rotation.Rotate(increment);
    ClosePoseChange(commit, this->Parameters.Rotation != this->ParametersSnapshot.Rotation);
  }
  void SetRotation(const KRotate& angles, bool commit) {
    if (!commit) RotationAccumulator = angles;
    this->BeginChange();
    this->Parameters.Rotation = angles;
    ClosePoseChange(commit, this->Parameters.Rotation != this->ParametersSnapshot.Rotation);
  }

  KHistory* History;
  KObjectScene* Scene;
  unsigned Id;
  // The rotation the rotation setters accumulate while not committing (the
  // manipulator's readout).
  KRotate RotationAccumulator;

 protected:
  KAnimatedObject(KObjectScene* scene, KHistory* history, unsigned id)
      : History(history), Scene(scene), Id(id) {}
  ~KAnimatedObject() override = default;

  // Every field of the source's record but the name (the start of Clone).
  void CopyParametersKeepingName(const TRecord& source) {
    std::string name = std::move(this->Parameters.Name);
    this->Parameters = source;
    this->Parameters.Name = std::move(name);
  }

  // The scene's current frame; 1 without a scene.
  int SceneFrame() const { return Scene != nullptr ? Scene->GetCurrentFrame() : 1; }

  // An action that collects the undo items of keys nobody is to undo (the
  // initial keys, a clone's keys); dropping it releases them.
  std::unique_ptr<KHistoryAction> ScratchAction() const {
    return MakeUniqueOrLog<KHistoryAction>(nullptr, History);
  }

  // The end of a pose setter: a committing call records the change when the
  // pose moved from the snapshot's, else drops it.
  void ClosePoseChange(bool commit, bool changed) {
    if (!commit) return;
    if (changed)
      this->EndChange();
    else
      this->CancelChange();
  }

  // CommitChanges once the pose was compared with the frame values: an open
  // change that moved the pose is recorded into the action. A change an
  // entry opened on another field (a check box not yet left) stays open for
  // the entry's own commit: dropping it would leave its value unrecorded.
  bool RecordPoseChange(bool changed, KHistoryAction* action) {
    const bool open = this->ChangePending;
    this->BeginChange();
    if (changed)
      this->EndChange(action);
    else if (!open)
      this->CancelChange();
    return changed;
  }

  // The end of CreateKeys: the action goes to the history when it holds
  // keys, the object listens again and is evaluated at the scene's frame.
  void FinishKeys(std::unique_ptr<KHistoryAction> action) {
    if (action != nullptr && !action->IsEmpty() && History != nullptr)
      History->AddAction(std::move(action));
    NotificationsSuspended = false;
    Notify(this, NotifyRedraw | NotifyModified | NotifyFrame);
  }
};
