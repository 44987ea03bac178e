#pragma once

#include <QPointer>
#include <vector>

#include "platform/kcanvas.h"
#include "platform/kcontrol.h"

class KScrollBar;

// The row of a property page's group boxes: its controls side by side from
// the left edge at the container's full height and, when they are wider
// than the container, a horizontal scroll bar along the bottom edge that
// scrolls the row by whole controls (its position is the number of leading
// controls out of view). A group box made with the container as its owner
// joins the row by itself and has it arranged again whenever its size
// changes. The container does not free its controls; their owner does.
class KGroupBoxContainer : public KControl {
 public:
  explicit KGroupBoxContainer(QObject* owner);
  ~KGroupBoxContainer() override;

  // Appends the control to the row (unaligned) and arranges it; a null
  // control is ignored. Always true.
  virtual bool AddControl(KControl* control);
  // Scrolls the row so that the control is the right-most one fully in
  // view, after as many whole controls as fit; nothing for a control that
  // is fully in view or not in the row.
  virtual void ShowControl(KControl* control);
  void ArrangeControls();

  KScrollBar* ScrollBar() const { return scrollBar_; }

 protected:
  void Paint(KCanvas& canvas) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void DropFreed();

  KScrollBar* scrollBar_ = nullptr;
  // Guarded: a control freed by its owner drops out of the row.
  std::vector<QPointer<KControl>> controls_;
  bool arranging_ = false;
};
