#pragma once

class KScene;

// How the scene tells the main window what changed.
class KSceneObserver {
 public:
  virtual ~KSceneObserver() = default;
  virtual void OnSceneRedraw(KScene* scene) = 0;
  virtual void OnSceneModified(KScene* scene) = 0;
  virtual void OnSelectionChanged(KScene* scene) = 0;
  virtual void OnAnimationChanged(KScene* scene) = 0;
};
