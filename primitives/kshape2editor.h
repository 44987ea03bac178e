#pragma once

class KShape2;

// What a 2D profile tells the editor that shows it: every change, with the
// change flags, so that the editor repaints. The profile editor control
// implements it and attaches itself with KShape2::SetModeler.
class KShape2Editor {
 public:
  virtual ~KShape2Editor() = default;
  virtual void ShapeChanged(KShape2* shape, int flags) = 0;
  // The profile is going (its object was deleted, its scene replaced): the
  // editor lets go of it.
  virtual void ShapeDestroyed(KShape2* shape) { (void)shape; }
};
