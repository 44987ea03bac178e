#pragma once

#include <QString>

#include "platform/kcanvas.h"
#include "platform/kcontrol.h"

// A flat text button of a page container's header: grey text, orange text
// while down, an orange block with black text while hovered or pressed.
// A release inside the button raises OnClick.
class KPageContainerButton : public KControl {
 public:
  explicit KPageContainerButton(QObject* owner);

  const QString& Caption() const { return caption_; }
  // Stores the caption and sizes the button to it: text width + 40, text
  // height + 10.
  void SetCaption(const QString& caption);
  bool Down() const { return down_; }
  void SetDown(bool down);
  // Set by the container: a permanent page's button always shows.
  bool Permanent() const { return permanent_; }
  void SetPermanent(bool permanent) { permanent_ = permanent; }
  // The button's index in its container.
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }

 protected:
  void Paint(KCanvas& canvas) override;
  void MouseDown(KMouseButton button, int shift, int x, int y) override;
  void MouseUp(KMouseButton button, int shift, int x, int y) override;
  // Hover follows the mouse whether enabled or not.
  void MouseEnter() override;
  void MouseLeave() override;

 private:
  bool down_ = false;
  QString caption_;
  bool permanent_ = false;
  int tag_ = 0;
};
