#pragma once

#include <utility>

#include "history/kparametersedit.h"
#include "scene/ksceneparameters.h"

class KHistory;
class KHistoryAction;
class KScene;

// The scene's settings record and its edit: Begin snapshots the whole
// record unless an edit is open; Commit records the snapshot as one scene
// undo item (into the action, or as a step of its own) when an edit is
// open and there is a history, and closes the edit in every case; Cancel
// only closes it.
class KSceneSettings {
 public:
  const KSceneParameters& Get() const { return parameters_; }
  // The record itself, for what changes it outside the edit (a document's
  // reading, a recorded change of the active camera or current material).
  KSceneParameters& Record() { return parameters_; }

  void Begin() { Edit().Begin(); }
  void Commit(KHistory* history, KHistoryAction* action, KScene* scene);
  void Cancel() { Edit().Cancel(); }
  bool IsEditing() const { return editing_; }

  // What every setter of the settings page does with its field: the edit
  // is opened, the value stored; true when the committing call must now
  // record the edit (the value differs from the one the edit began with,
  // by same(before, value)). Nothing is clamped.
  template <class T, class Same>
  bool Set(T KSceneParameters::*field, T value, bool commit, Same&& same) {
    return Edit().Set(field, std::move(value), commit, std::forward<Same>(same));
  }

  // Exchanges the record with the one an undo item holds; an open edit is
  // closed unrecorded, its snapshot being of the record that went.
  void Swap(KSceneParameters& other) {
    std::swap(parameters_, other);
    Cancel();
  }

 private:
  KParametersEdit<KSceneParameters> Edit() { return {parameters_, snapshot_, editing_}; }

  KSceneParameters parameters_;
  KSceneParameters snapshot_;
  bool editing_ = false;
};
