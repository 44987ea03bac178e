#pragma once

#include <cstdint>
#include <functional>

#include "platform/kcontrol.h"

class QResizeEvent;

// A plain panel: a control that fills itself with one colour and holds
// other controls (aligned or anchored with KAlignment). OnResize runs after
// every change of its size, once its own children are placed.
class KPanel : public KControl {
 public:
  explicit KPanel(QObject* owner);

  std::uint32_t Color() const { return color_; }
  void SetColor(std::uint32_t color);

  std::function<void(KPanel* sender)> OnResize;

 protected:
  void Paint(KCanvas& canvas) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::uint32_t color_ = 0x454545;
};
