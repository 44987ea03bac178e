#pragma once

class KShape2;

// What a 2D profile tells the editor that shows it: every change, with the
// change flags, so that the editor repaints. The profile editor control
// implements it and attaches itself with KShape2::SetModeler. Whichever of
// the two goes first, the other forgets it: an editor that goes detaches
// from the profile last attached to it, a profile that goes tells its
// editor (ShapeDestroyed) and detaches.
class KShape2Editor {
 public:
  KShape2Editor() = default;
  KShape2Editor(const KShape2Editor&) = delete;
  KShape2Editor& operator=(const KShape2Editor&) = delete;
  virtual ~KShape2Editor();
  virtual void ShapeChanged(KShape2* shape, int flags) = 0;
  // The profile is going (its object was deleted, its scene replaced): the
  // editor lets go of it.
  virtual void ShapeDestroyed(KShape2* shape) { (void)shape; }

 private:
  friend class KShape2;
  KShape2* attached_ = nullptr;
};
