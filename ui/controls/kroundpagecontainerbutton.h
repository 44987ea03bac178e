#pragma once

#include <QString>

#include "platform/kcanvas.h"
#include "platform/kcontrol.h"

// A rounded tab of a rounded page container: its top shows over the form's
// colour, orange while down, grey otherwise, with white text while hovered
// or pressed. A release inside the tab raises OnClick.
class KRoundPageContainerButton : public KControl {
 public:
  explicit KRoundPageContainerButton(QObject* owner);

  const QString& Caption() const { return caption_; }
  // Stores the caption; the tab's height becomes the text height + 12, its
  // width stays.
  void SetCaption(const QString& caption);
  bool Down() const { return down_; }
  void SetDown(bool down);
  // The tab's index in its container.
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
  int tag_ = 0;
};
