#pragma once

#include <cmath>
#include <memory>
#include <type_traits>
#include <utility>

#include "history/khistory.h"
#include "history/khistoryaction.h"
#include "history/khistoryitem.h"

// Whether a committed value equals the one the change began with: floats
// when they differ by at most the float 1e-15 (computed in double),
// everything else with ==.
template <class T>
bool KSameParameter(const T& before, const T& value) {
  if constexpr (std::is_floating_point_v<T>) {
    constexpr float Tolerance = 1e-15f;
    return std::fabs(static_cast<double>(before) - static_cast<double>(value)) <= Tolerance;
  } else {
    return before == value;
  }
}

// The change protocol of one parameters record, the one path by which every
// editable record is changed with undo (the creators' blocks, materials,
// textures, and the cameras, lights, instances and groups to come):
//
// - Begin (BeginChange): when no change is open, the record is copied into
//   the snapshot and the change is open; otherwise nothing happens, so the
//   snapshot keeps the state from before the first call.
// - End (EndChange, CommitChange): when a change is open and there is a
//   history, the owner's undo item is made from the snapshot and recorded:
//   into the action given, or as a step of its own. The change is closed in
//   every case.
// - Cancel (CancelChange): closes the change and records nothing.
// - Set, the setter pattern: Begin; store the value (clamped by the caller);
//   a committing call then compares it with the snapshot's field: equal
//   cancels, different asks the caller to End. So values dragged through
//   many calls with commit false become one undo step at the committing
//   call, and a change back to where it began records nothing.
//
// KParametersEdit binds the three members that hold the state (the record,
// its snapshot and the change flag, named as the owner's class names them)
// and is made where it is used. Objects whose members are Parameters,
// ParametersSnapshot and ChangePending derive from KEditableParameters
// below instead, which has the whole protocol.
template <class TRecord>
class KParametersEdit {
 public:
  KParametersEdit(TRecord& record, TRecord& snapshot, bool& pending)
      : record_(record), snapshot_(snapshot), pending_(pending) {}

  void Begin() {
    if (pending_) return;
    snapshot_ = record_;
    pending_ = true;
  }

  void Cancel() { pending_ = false; }

  // makeItem(action, snapshot) gives the undo item (null when it cannot be
  // made, which records nothing).
  template <class MakeItem>
  void End(KHistory* history, KHistoryAction* action, MakeItem&& makeItem) {
    if (pending_ && history != nullptr) {
      std::unique_ptr<KHistoryItem> item = makeItem(action, static_cast<const TRecord&>(snapshot_));
      if (action != nullptr)
        action->AddItem(std::move(item));
      else
        history->AddHistory(std::move(item));
    }
    pending_ = false;
  }

  // Steps 1 to 3 of the setter pattern; true when the caller must now End
  // the change (a committing call with a value other than the snapshot's).
  // same(before, value) compares; KSameParameter by default.
  template <class T, class Same>
  bool Set(T TRecord::*field, T value, bool commit, Same&& same) {
    Begin();
    const bool changed = commit && !same(static_cast<const T&>(snapshot_.*field), value);
    if (commit && !changed) Cancel();
    record_.*field = std::move(value);
    return changed;
  }
  template <class T>
  bool Set(T TRecord::*field, T value, bool commit) {
    return Set(field, std::move(value), commit, KSameParameter<T>);
  }

 private:
  TRecord& record_;
  TRecord& snapshot_;
  bool& pending_;
};

// The parameters record of an object kind with its change protocol, under
// the names every object kind uses: Parameters, ParametersSnapshot, ChangePending,
// BeginChange, EndChange and CancelChange, and SetParameter for the setters.
// TOwner derives from it and gives, privately with a friend declaration of
// this class:
//   KHistory* ParametersHistory() const;       // null: no undo steps
//   std::unique_ptr<KHistoryItem> MakeParametersItem(KHistoryAction* action,
//                                                    const TRecord& snapshot);
// (the class's undo item of operation 2, holding a copy of the snapshot),
// and its Notify. A camera, for one:
//
//   class KCamera : public KSplineContainer,
//                   public KEditableParameters<KCamera, KCameraParameters> {
//     ...
//     void SetFov(float value, bool commit) {
//       SetParameter(&KCameraParameters::Fov, ClampFov(value), commit, 1 | 2);
//     }
//   };
template <class TOwner, class TRecord>
class KEditableParameters {
 public:
  TRecord Parameters{};
  TRecord ParametersSnapshot{};
  bool ChangePending = false;

  void BeginChange() { Edit().Begin(); }
  void CancelChange() { Edit().Cancel(); }
  // Records the open change as one undo item: into the action when one is
  // given, else as an undo step of its own.
  void EndChange(KHistoryAction* action = nullptr) {
    TOwner& owner = static_cast<TOwner&>(*this);
    Edit().End(owner.ParametersHistory(), action,
               [&owner](KHistoryAction* into, const TRecord& snapshot) {
                 return owner.MakeParametersItem(into, snapshot);
               });
  }

 protected:
  KEditableParameters() = default;
  ~KEditableParameters() = default;

  // The setter pattern: the value arrives clamped; a committing call
  // records one undo step when the value differs from the snapshot's (same
  // compares them); the value is stored; then the owner is told flags,
  // with itself as sender (no flags: nothing is told).
  template <class T, class Same>
  void SetParameter(T TRecord::*field, T value, bool commit, int flags, Same&& same) {
    if (Edit().Set(field, std::move(value), commit, std::forward<Same>(same))) EndChange();
    if (flags != 0) {
      TOwner& owner = static_cast<TOwner&>(*this);
      owner.Notify(&owner, flags);
    }
  }
  template <class T>
  void SetParameter(T TRecord::*field, T value, bool commit, int flags) {
    SetParameter(field, std::move(value), commit, flags, KSameParameter<T>);
  }

  KParametersEdit<TRecord> Edit() { return {Parameters, ParametersSnapshot, ChangePending}; }
};
