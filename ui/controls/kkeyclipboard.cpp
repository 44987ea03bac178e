/*
 * Copies the keys an object's tracks have at one frame and sets them at a given frame on the same
 * or another object. Copy stores each key's control point under its track's slot and marks the
 * slot valid; Paste looks up the target's tracks by the same slots, so the slot pairs source with
 * target. Both apply the same filter test. Paste leaves the stored points unchanged, so one copy
 * can be pasted repeatedly.
 */
#include "ui/controls/kkeyclipboard.h"

#include <algorithm>
#include <memory>

#include "core/kmemory.h"
#include "core/kobject.h"
#include "history/khistory.h"
#include "history/khistoryaction.h"
#include "objects/kbezierspline.h"
#include "objects/ksplinecontainer.h"
#include "scene/kscene.h"
#include "ui/controls/ktimelinerows.h"

namespace {

bool Takes(const KKeyClipboard::Filter& filter, const KTimelineRows::Track& track) {
  switch (filter.kind) {
    case KKeyClipboard::Filter::Kind::EditMode:
      return track.editMode == filter.value;
    case KKeyClipboard::Filter::Kind::Row:
      return track.rowId == filter.value;
    case KKeyClipboard::Filter::Kind::All:
      return true;
  }
  return false;
}

}  // namespace

bool KKeyClipboard::CanPaste() const {
  return std::any_of(valid_.begin(), valid_.end(), [](bool v) { return v; });
}

bool KKeyClipboard::Copy(const KScene* scene, int objectId, int frame, Filter filter) {
  Clear();
  bool copied = false;
  for (const KTimelineRows::Track& track : KTimelineRows::Tracks(scene, objectId)) {
    if (track.track == nullptr || !Takes(filter, track) || !track.track->HasKeyAtFrame(frame))
      continue;
    points_[track.slot] = track.track->GetControlPointAtFrame(frame);
    valid_[track.slot] = true;
    copied = true;
  }
  return copied;
}

bool KKeyClipboard::Paste(KScene* scene, int objectId, int frame, Filter filter) const {
  KSplineContainer* object = KTimelineRows::FindObject(scene, objectId);
  if (object == nullptr) return false;
  KHistory* history = scene->GetHistory();
  std::unique_ptr<KHistoryAction> action;
  if (history != nullptr) action = MakeUniqueOrLog<KHistoryAction>(nullptr, history);
  // A scene with a history needs an action to record into, so the paste stops before touching the
  // object; without a history it goes on with a null action.
  if (history != nullptr && action == nullptr) return false;
  if (KTimelineRows::IsFixedCamera(scene, objectId)) frame = 1;

  // Held until every key is set, then one Notify below covers the whole paste.
  object->NotificationsSuspended = true;
  object->CommitChanges(action.get());
  bool pasted = false;
  for (const KTimelineRows::Track& track : KTimelineRows::Tracks(scene, objectId)) {
    if (track.track == nullptr || !valid_[track.slot] || !Takes(filter, track)) continue;
    KBezierControlPoint point = points_[track.slot];
    point.Frame = frame;
    track.track->SetControlPoint(point, action.get());
    pasted = true;
  }
  object->NotificationsSuspended = false;
  object->Notify(object, NotifyRedraw | NotifyModified | NotifyFrame);
  // An action that recorded nothing is freed on return instead of becoming an empty history entry.
  if (action != nullptr && !action->IsEmpty()) history->AddAction(std::move(action));
  return pasted;
}
