#pragma once

#include <QFont>
#include <QString>
#include <cstdint>

#include "platform/kcanvas.h"
#include "platform/kcontrol.h"

// A text label painted on its own background, the text centred (or at the
// left or right edge) and centred upright; grey, or darker while disabled.
// It raises OnClick on a left click released over it, and OnMouseEnter and
// OnMouseLeave as the mouse comes and goes (a link's hover).
class KLabel : public KControl {
 public:
  enum class Alignment { Left, Center, Right };

  explicit KLabel(QObject* owner);

  KNotifyEvent OnMouseEnter;
  KNotifyEvent OnMouseLeave;

  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  std::uint32_t Color() const { return color_; }
  void SetColor(std::uint32_t color);
  // The text's colour while enabled.
  std::uint32_t FontColor() const { return fontColor_; }
  void SetFontColor(std::uint32_t color);
  Alignment TextAlignment() const { return alignment_; }
  void SetAlignment(Alignment alignment);
  bool Bold() const { return bold_; }
  bool Underline() const { return underline_; }
  void SetFontStyle(bool bold, bool underline);

  CaptionPlace CaptionLayout() const override;

 protected:
  void Paint(KCanvas& canvas) override;
  void MouseDown(KMouseButton button, int shift, int x, int y) override;
  void MouseUp(KMouseButton button, int shift, int x, int y) override;
  void MouseEnter() override;
  void MouseLeave() override;

 private:
  // The control's font with the label's own weight and underline.
  QFont TextFont() const;

  std::uint32_t color_;
  std::uint32_t fontColor_;
  Alignment alignment_ = Alignment::Center;
  bool bold_ = false;
  bool underline_ = false;
  QString caption_;
};
