/*
 * Draws a captioned frame that can fold to a narrow strip, and keeps its drawing, hit testing and
 * width in step. Paint records the clickable caption rectangle, OnHandle tests the mouse against
 * it and the glyph, and the mouse handlers turn the answer into hover and press states or a call
 * to Toggle. Toggle and SetExpanded both swap the width and the visibility of the owned controls.
 * A change of size reaches the owning row, if there is one, through resizeEvent.
 */
#include "ui/controls/kgroupbox.h"

#include "ui/controls/kgroupboxcontainer.h"
#include "ui/controls/kpictureset.h"

namespace {

constexpr int ExpandGlyph = 0;    // + 0 normal, 1 hover, 2 pressed
constexpr int CollapseGlyph = 3;  // the same three
constexpr int GlyphSize = 11;     // when a picture is missing
constexpr int CollapsedWidth = 20;
constexpr std::uint32_t CaptionColor = 0x999999;
constexpr std::uint32_t CaptionHotColor = 0x00C0FF;

}  // namespace

KPictureSet& KGroupBox::Parts() {
  // Built on the first call and shared by all group boxes. The order of the ids must match the
  // glyph constants: a pressed collapse glyph is CollapseGlyph + 2 = 5, the sixth id, 10025.
  static KPictureSet parts({10020, 10021, 10022, 10023, 10024, 10025});
  return parts;
}

KGroupBox::KGroupBox(QObject* owner) : KControl(owner) {
  resize(240, 200);
  Parts().Load();
  // The size is set before joining, because AddControl arranges the row at once from the widths of
  // its controls.
  if (KGroupBoxContainer* row = Row()) {
    row->AddControl(this);
  }
}

KGroupBoxContainer* KGroupBox::Row() const { return dynamic_cast<KGroupBoxContainer*>(Owner()); }

void KGroupBox::resizeEvent(QResizeEvent* event) {
  KControl::resizeEvent(event);
  if (KGroupBoxContainer* row = Row()) {
    row->ArrangeControls();
  }
}

KGroupBox::~KGroupBox() = default;

void KGroupBox::SetCaption(const QString& caption) {
  caption_ = caption;
  Invalidate();
}

void KGroupBox::SetColor(std::uint32_t color) {
  color_ = color;
  Invalidate();
}

void KGroupBox::SetBgdColor(std::uint32_t color) {
  bgdColor_ = color;
  Invalidate();
}

void KGroupBox::SetFrameColor(std::uint32_t color) {
  frameColor_ = color;
  Invalidate();
}

void KGroupBox::SetCanExpand(bool canExpand) {
  canExpand_ = canExpand;
  update();
}

void KGroupBox::SetExpanded(bool expanded) {
  if (expanded == expanded_) {
    return;
  }
  expanded_ = expanded;
  if (expanded) {
    // savedWidth_ starts at 0 but is not applied unset: a group starts expanded, and both ways of
    // collapsing it store the width first.
    SetWidth(savedWidth_);
  } else {
    // Read before SetWidth, which would leave only the strip's 20 to restore.
    savedWidth_ = Width();
    SetWidth(CollapsedWidth);
  }
  ShowOwned(expanded);
  Invalidate();
}

void KGroupBox::ShowOwned(bool visible) {
  // Every own control is owner-drawn or a graphic control; widgets of
  // other kinds are not listed among the owned controls and keep their
  // visibility.
  for (KControl* control : Components(this)) {
    control->setVisible(visible);
  }
}

KControl::CaptionPlace KGroupBox::CaptionLayout() const {
  if (caption_.isEmpty()) {
    return {};
  }
  const QString text = " " + caption_ + " ";
  const int width = KCanvas::TextWidthIn(font(), text);
  const int height = KCanvas::TextHeightIn(font());
  if (!canExpand_) {
    return {QRect(20, 0, width, height), QRect(0, 0, Width(), 16)};
  }
  if (expanded_) {
    const int glyph = Width() - Parts().WidthOr(CollapseGlyph, GlyphSize) - 10;
    return {QRect(20, 0, width, height), QRect(0, 0, glyph, 16)};
  }
  // Upright, reading upwards, centred in the strip below the expand glyph.
  const int y = Height() - ((Height() - width) >> 1);
  // y is the lower end of the upright text, where Paint starts it. With a height of 200 and a text
  // width of 60, y is 200 - 70 = 130 and the cell runs from 70 to 130; the text's width and height
  // trade places in the rectangle.
  return {QRect(-2, y - width, height, width),
          QRect(-2, 10 + Parts().HeightOr(ExpandGlyph, GlyphSize), 16, Height())};
}

void KGroupBox::Paint(KCanvas& canvas) {
  const int w = Width();
  const int h = Height();
  canvas.SetBrushColor(bgdColor_);
  canvas.FillRect(KRect{0, 0, w, h});
  canvas.SetPenColor(frameColor_);
  canvas.SetBrushColor(color_);
  canvas.RoundRect(KRect{6, 6, w, h}, 10, 10);
  const QString text = " " + caption_ + " ";
  if (canExpand_) {
    canvas.SetFontColor(Hover() || Pressed() ? CaptionHotColor : CaptionColor);
    const int state = Pressed() ? 2 : Hover() ? 1 : 0;
    const int textWidth = canvas.TextWidth(text);
    if (expanded_) {
      canvas.SetFontOrientation(0);
      canvas.TextOut(20, 0, text);
      // Only the expandable branches store the area. Without canExpand_ it may be out of date, but
      // the mouse handlers then return before they reach OnHandle.
      captionArea_ = KRect{20, 0, 20 + textWidth, 16};
      canvas.Draw(w - Parts().WidthOr(CollapseGlyph, GlyphSize) - 10, 1,
                  Parts()[CollapseGlyph + state]);
    } else {
      canvas.SetFontOrientation(900);
      const int y = h - ((h - textWidth) >> 1);
      canvas.TextOut(-2, y, text);
      captionArea_ = KRect{-2, y - textWidth, 14, y};
      canvas.Draw(0, 10, Parts()[ExpandGlyph + state]);
    }
  } else if (!caption_.isEmpty()) {
    canvas.SetFontOrientation(0);
    canvas.SetFontColor(CaptionColor);
    canvas.TextOut(20, 0, text);
  }
}

bool KGroupBox::OnHandle(int x, int y) const {
  bool glyph;
  if (expanded_) {
    const int gw = Parts().WidthOr(CollapseGlyph, GlyphSize);
    const int gh = Parts().HeightOr(CollapseGlyph, GlyphSize);
    // Must match where Paint draws the glyph: in a group 240 wide, an 11-pixel glyph is hit from x
    // 219 to 229 and from y 1 to 11.
    glyph = x >= Width() - gw - 10 && x < Width() - 10 && y >= 1 && y < gh + 1;
  } else {
    const int gw = Parts().WidthOr(ExpandGlyph, GlyphSize);
    const int gh = Parts().HeightOr(ExpandGlyph, GlyphSize);
    glyph = x >= 0 && x < gw && y >= 10 && y < gh + 10;
  }
  const bool caption = x >= captionArea_.Left && x < captionArea_.Right && y >= captionArea_.Top &&
                       y < captionArea_.Bottom;
  return glyph || caption;
}

void KGroupBox::MouseDown(KMouseButton button, int, int x, int y) {
  if (!Enabled() || !canExpand_ || button != KMouseButton::Left) {
    return;
  }
  const bool on = OnHandle(x, y);
  if (on != Pressed()) {
    SetPressed(on);
    Invalidate();
  }
}

void KGroupBox::MouseMove(int, int x, int y) {
  if (!Enabled() || !canExpand_) {
    return;
  }
  const bool on = OnHandle(x, y);
  if (on != Hover()) {
    SetHover(on);
    Invalidate();
  }
}

void KGroupBox::MouseUp(KMouseButton button, int, int x, int y) {
  if (!Enabled() || !canExpand_ || button != KMouseButton::Left) {
    return;
  }
  if (OnHandle(x, y)) {
    Toggle();
  }
  // Toggle clears both flags itself; this serves a release off the handle, which drops the press
  // without toggling.
  if (Pressed() || Hover()) {
    SetPressed(false);
    SetHover(false);
    Invalidate();
  }
}

void KGroupBox::Toggle() {
  SetPressed(false);
  SetHover(false);
  if (expanded_) {
    expanded_ = false;
    savedWidth_ = Width();
    SetWidth(CollapsedWidth);
    ShowOwned(false);
  } else {
    expanded_ = true;
    SetWidth(savedWidth_);
    ShowOwned(true);
  }
  Invalidate();
  const bool expanded = expanded_;
  if (OnChange) {
    OnChange(this);
  }
  if (KGroupBoxContainer* row = Row()) {
    // ShowControl judges by the controls' positions, so the row is first laid out at the new
    // widths.
    row->ArrangeControls();
    if (expanded) {
      row->ShowControl(this);
    }
  }
}

void KGroupBox::MouseEnter() {}

void KGroupBox::MouseLeave() {
  if (Enabled() && Hover()) {
    SetHover(false);
    Invalidate();
  }
}
