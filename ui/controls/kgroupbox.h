#pragma once

#include <QString>
#include <cstdint>

#include "platform/kcanvas.h"
#include "platform/kcontrol.h"

class KGroupBoxContainer;
class KPictureSet;

// The captioned, rounded frame that groups editing controls. With
// CanExpand on, a click on the glyph beside the caption or on the caption
// itself collapses the group to a 20-pixel strip showing the caption
// upright, and a second click restores the width it had; collapsed, the
// controls the group owns are hidden. The release alone decides: a press
// off the handle released on it still toggles. A group owned by a
// KGroupBoxContainer joins its row and has it arranged again on every
// change of size; a click that reopens it scrolls it into view.
class KGroupBox : public KControl {
 public:
  explicit KGroupBox(QObject* owner);
  ~KGroupBox() override;

  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  bool Expanded() const { return expanded_; }
  // Collapses or expands without OnChange; the same state changes nothing.
  void SetExpanded(bool expanded);
  bool CanExpand() const { return canExpand_; }
  // Stores the flag and repaints.
  void SetCanExpand(bool canExpand);
  std::uint32_t Color() const { return color_; }
  void SetColor(std::uint32_t color);
  void SetBgdColor(std::uint32_t color);
  void SetFrameColor(std::uint32_t color);

  // The caption's cell: expanded, at the top, its room ending before the
  // collapse glyph; collapsed, upright in the strip.
  CaptionPlace CaptionLayout() const override;
  // The clickable caption rectangle as the last paint left it.
  const KRect& CaptionArea() const { return captionArea_; }
  int SavedWidth() const { return savedWidth_; }

  // The expand glyphs (normal, hover, pressed), then the collapse glyphs.
  static KPictureSet& Parts();

 protected:
  void Paint(KCanvas& canvas) override;
  void MouseDown(KMouseButton button, int shift, int x, int y) override;
  void MouseMove(int shift, int x, int y) override;
  void MouseUp(KMouseButton button, int shift, int x, int y) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The container whose row the group is in: its owner, when that is one.
  KGroupBoxContainer* Row() const;
  bool OnHandle(int x, int y) const;
  void Toggle();
  void ShowOwned(bool visible);

  bool expanded_ = true;
  int savedWidth_ = 0;
  bool canExpand_ = true;
  QString caption_;
  KRect captionArea_;
  std::uint32_t color_ = 0x454545;
  std::uint32_t bgdColor_ = 0x454545;
  std::uint32_t frameColor_ = 0x155E72;
};
