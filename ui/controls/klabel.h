#pragma once

#include <QString>
#include <cstdint>

#include "platform/kcanvas.h"
#include "platform/kcontrol.h"

// A text label painted on its own background, the text centred (or at the
// left or right edge) and centred upright; grey, or darker while disabled.
class KLabel : public KControl {
 public:
  enum class Alignment { Left, Center, Right };

  explicit KLabel(QObject* owner);

  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  std::uint32_t Color() const { return color_; }
  void SetColor(std::uint32_t color);
  // The text's colour while enabled.
  std::uint32_t FontColor() const { return fontColor_; }
  void SetFontColor(std::uint32_t color);
  Alignment TextAlignment() const { return alignment_; }
  void SetAlignment(Alignment alignment);

 protected:
  void Paint(KCanvas& canvas) override;

 private:
  std::uint32_t color_;
  std::uint32_t fontColor_;
  Alignment alignment_ = Alignment::Center;
  QString caption_;
};
