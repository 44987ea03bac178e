#pragma once

#include <QString>
#include <cstdint>

#include "platform/kcanvas.h"
#include "platform/kcontrol.h"

// The dark text push button: a frame of three pictures (left cap, middle
// stretched, right cap) by state and the caption centred on it. OnClick
// fires on a left click released inside, and on every release of Space.
class KButton : public KControl {
 public:
  explicit KButton(QObject* owner);

  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  // The caption centred between the rounded ends, which leave it the room
  // between them.
  CaptionPlace CaptionLayout() const override;
  // The narrowest width that shows the whole caption between the ends,
  // with a few pixels to spare on either side.
  int WholeWidth() const;
  std::uint32_t Color() const { return color_; }
  void SetColor(std::uint32_t color);
  // Runs OnClick, as a click does.
  void Click();

 protected:
  void Paint(KCanvas& canvas) override;
  void MouseDown(KMouseButton button, int shift, int x, int y) override;
  void MouseUp(KMouseButton button, int shift, int x, int y) override;
  void KeyDown(int key, int shift) override;
  void KeyUp(int key, int shift) override;

 private:
  std::uint32_t color_;
  QString caption_;
};
