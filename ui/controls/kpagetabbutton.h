#pragma once

#include <QString>

#include "platform/kcanvas.h"
#include "platform/kcontrol.h"

// What the buttons of a page container's header have in common: a caption,
// a down state, the index in the container, hover that follows the mouse,
// and a release inside the button that raises OnClick. A derived button
// paints itself and sizes itself to its caption.
class KPageTabButton : public KControl {
 public:
  explicit KPageTabButton(QObject* owner);

  const QString& Caption() const { return caption_; }
  // Stores the caption and lets the button size itself to it.
  void SetCaption(const QString& caption);
  bool Down() const { return down_; }
  void SetDown(bool down);
  // The button's index in its container.
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }

 protected:
  // Sizes the button to its new caption, measured on the canvas (which
  // carries the button's font).
  virtual void FitCaption(KCanvas& canvas, const QString& caption) = 0;
  void MouseDown(KMouseButton button, int shift, int x, int y) override;
  void MouseUp(KMouseButton button, int shift, int x, int y) override;
  // Hover follows the mouse whether enabled or not.
  void MouseEnter() override;
  void MouseLeave() override;

 private:
  bool down_ = false;
  QString caption_;
  int tag_ = 0;
};
