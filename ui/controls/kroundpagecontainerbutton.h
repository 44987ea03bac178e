#pragma once

#include <QString>

#include "platform/kcanvas.h"
#include "ui/controls/kpagetabbutton.h"

// A rounded tab of a rounded page container: its top shows over the form's
// colour, orange while down, grey otherwise, with white text while hovered
// or pressed. A release inside the tab raises OnClick.
class KRoundPageContainerButton : public KPageTabButton {
 public:
  explicit KRoundPageContainerButton(QObject* owner);

 protected:
  // The tab's height becomes the text height + 12, its width stays.
  void FitCaption(KCanvas& canvas, const QString& caption) override;
  void Paint(KCanvas& canvas) override;
};
