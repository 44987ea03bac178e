#pragma once

#include <QPoint>
#include <QPointer>

#include "platform/kcanvas.h"
#include "platform/kcontrol.h"

// The splitter between two panels of its parent: dragged, it resizes the
// panel aligned to the same edge just before it, keeping the split at least
// MinResizeOffset from the parent's near edge and MaxResizeOffset from its
// far edge (the near limit first). It is drawn as a stretched strip by
// state.
class KSplitter : public KControl {
 public:
  explicit KSplitter(QObject* owner);

  int MinResizeOffset() const { return minResizeOffset_; }
  void SetMinResizeOffset(int offset) { minResizeOffset_ = offset; }
  int MaxResizeOffset() const { return maxResizeOffset_; }
  void SetMaxResizeOffset(int offset) { maxResizeOffset_ = offset; }

  // A point of the splitter with its coordinate along the parent limited.
  QPoint Limit(QPoint point) const;

 protected:
  void Paint(KCanvas& canvas) override;
  void MouseDown(KMouseButton button, int shift, int x, int y) override;
  void MouseMove(int shift, int x, int y) override;
  void MouseUp(KMouseButton button, int shift, int x, int y) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool Stacked() const;
  QWidget* Neighbour() const;

  int minResizeOffset_ = 100;
  int maxResizeOffset_ = 200;
  // The drag: the panel resized, its size and the press in the parent.
  QPointer<QWidget> resized_;
  int startSize_ = 0;
  QPoint start_;
};
