#pragma once

#include "platform/kcontrol.h"

// The curve of an easing type with its three parameters: time from left to
// right, the eased value from the bottom (0) to the top (1) in red on
// black inside a dark 1-pixel frame. Values past 0 and 1, which the bounces
// reach, run off the picture.
class KEasingPreview : public KControl {
 public:
  explicit KEasingPreview(QObject* owner);

  // Stores the curve and repaints.
  void SetCurve(int type, float p1, float p2, float p3);
  int Type() const { return type_; }

 protected:
  void Paint(KCanvas& canvas) override;

 private:
  int type_ = 0;
  float p1_ = 0;
  float p2_ = 0;
  float p3_ = 0;
};
