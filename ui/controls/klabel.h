#pragma once

#include <QString>
#include <cstdint>

#include "platform/kcanvas.h"
#include "platform/kcontrol.h"

// A text label painted on its own background, the text centred; grey, or
// darker while disabled.
class KLabel : public KControl {
 public:
  explicit KLabel(QObject* owner);

  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  std::uint32_t Color() const { return color_; }
  void SetColor(std::uint32_t color);

 protected:
  void Paint(KCanvas& canvas) override;

 private:
  std::uint32_t color_;
  QString caption_;
};
