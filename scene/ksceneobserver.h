#pragma once

class KScene;

// How the scene tells the main window what changed.
//
// OnSelectionChanged is also called while an undo or redo step runs, from
// the middle of it: the selection may then name an object that the step has
// not put back yet, or one it is about to take out. An observer reads the
// selection only through the scene's getters, which answer null for an id
// the scene does not hold, and keeps no pointer it got from them beyond the
// call; what it shows is refreshed again by the notifications that end the
// step.
class KSceneObserver {
 public:
  virtual ~KSceneObserver() = default;
  virtual void OnSceneRedraw(KScene* scene) = 0;
  virtual void OnSceneModified(KScene* scene) = 0;
  virtual void OnSelectionChanged(KScene* scene) = 0;
  virtual void OnAnimationChanged(KScene* scene) = 0;
};
