#pragma once

#include <QString>

#include "platform/kcanvas.h"
#include "ui/controls/kpagetabbutton.h"

// A flat text button of a page container's header: grey text, orange text
// while down, an orange block with black text while hovered or pressed.
// A release inside the button raises OnClick.
class KPageContainerButton : public KPageTabButton {
 public:
  explicit KPageContainerButton(QObject* owner);

  // Set by the container: a permanent page's button always shows.
  bool Permanent() const { return permanent_; }
  void SetPermanent(bool permanent) { permanent_ = permanent; }

 protected:
  // The button's size: text width + 40, text height + 10.
  void FitCaption(KCanvas& canvas, const QString& caption) override;
  void Paint(KCanvas& canvas) override;

 private:
  bool permanent_ = false;
};
