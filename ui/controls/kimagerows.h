#pragma once

#include <cstdint>

#include "platform/kcontrol.h"

class KScrollBar;

// What the owner-drawn picture lists share: the vertical scroll bar at the
// right edge (hidden while the rows fit), the update bracket that holds back
// painting and the mouse, the separator and pick-frame switches, and the
// colours of the rows and their captions.
class KImageRows : public KControl {
 public:
  KImageRows(QObject* owner, std::uint32_t fontColor, std::uint32_t fontOverColor,
             std::uint32_t fontPickColor);

  void BeginUpdate() { updating_ = true; }
  bool Updating() const { return updating_; }

  KScrollBar* ScrollBar() const { return bar_; }

  bool DrawSeparator() const { return drawSeparator_; }
  void SetDrawSeparator(bool on);
  bool DrawPickFrame() const { return drawPickFrame_; }
  void SetDrawPickFrame(bool on);
  void SetBgdColor(std::uint32_t color) { SetColor(&bgdColor_, color); }
  void SetBgdOverColor(std::uint32_t color) { SetColor(&bgdOverColor_, color); }
  void SetFontColor(std::uint32_t color) { SetColor(&fontColor_, color); }
  void SetFontOverColor(std::uint32_t color) { SetColor(&fontOverColor_, color); }
  void SetFontPickColor(std::uint32_t color) { SetColor(&fontPickColor_, color); }

 protected:
  // A wheel turn scrolls the bar while it is shown.
  bool MouseWheel(int delta, int shift, int x, int y) override;
  void EnabledChanged() override;

  void SetColor(std::uint32_t* field, std::uint32_t color);
  // The caption's colour: the selected one, else the pick colour while
  // pressed, the hover colour under the mouse, the plain one.
  std::uint32_t CaptionColor(bool selected, std::uint32_t selectedColor, bool pressed,
                             bool hovered) const;
  // The bar's range for the number of rows that end below the control;
  // none hides it at 0.
  void SetBarRange(int below);

  KScrollBar* bar_ = nullptr;
  bool updating_ = false;
  bool drawSeparator_ = true;
  bool drawPickFrame_ = false;
  std::uint32_t bgdColor_ = 0x454545;
  std::uint32_t bgdOverColor_ = 0x454545;
  std::uint32_t fontColor_;
  std::uint32_t fontOverColor_;
  std::uint32_t fontPickColor_;
};
