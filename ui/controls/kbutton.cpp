/*
 * Paints a push button from a shared set of pictures and turns clicks and Space into OnClick. The
 * setters store a value and ask for a repaint; Paint then works out the state, picks the pictures
 * for it and places the caption by CaptionLayout. Mouse presses go through the base class's press
 * and release helpers, and a release that counts ends in Click.
 */
#include "ui/controls/kbutton.h"

#include <algorithm>

#include "ui/controls/kpalette.h"
#include "ui/controls/kpictureset.h"

namespace {

// Left caps, middles and right caps, each normal, hover, pressed, disabled.
KPictureSet& Parts() {
  static KPictureSet parts(
      {10090, 10091, 10092, 10093, 10094, 10095, 10096, 10097, 10098, 10099, 10100, 10101},
      KPictureSet::Fixed, 0x6E00FF);
  return parts;
}

// The state, 0 to 3, is added to these offsets: a disabled middle is 4 + 3, index 7, which is
// picture 10097.
constexpr int LeftCap = 0;
constexpr int Middle = 4;
constexpr int RightCap = 8;

}  // namespace

KButton::KButton(QObject* owner) : KControl(owner), color_(KPalette::Background) {
  SetBounds(0, 0, 100, 26);
  SetTabStop(true);
  Parts().Load();
}

void KButton::SetCaption(const QString& caption) {
  caption_ = caption;
  Invalidate();
}

void KButton::SetColor(std::uint32_t color) {
  color_ = color;
  Invalidate();
}

void KButton::Paint(KCanvas& canvas) {
  const KPictureSet& parts = Parts();
  canvas.SetBrushColor(color_);
  canvas.FillRect(KRect{0, 0, Width(), Height()});
  const int state = !Enabled() ? 3 : Pressed() ? 2 : Hover() ? 1 : 0;
  const KBitmap& left = parts[LeftCap + state];
  const KBitmap& right = parts[RightCap + state];
  // The normal caps' widths place the parts in every state, so the frame does not shift when the
  // state changes.
  const KRect middle{parts.WidthOr(LeftCap, 0), 0, Width() - parts.WidthOr(RightCap, 0),
                     parts.HeightOr(LeftCap, 0)};
  canvas.Draw(0, 0, left);
  canvas.StretchDraw(middle, parts[Middle + state]);
  canvas.Draw(Width() - parts.WidthOr(RightCap, 0), 0, right);
  // The focus colour lasts only in the normal state, since disabled, pressed and hover replace it
  // below.
  std::uint32_t text = Focused() ? KPalette::FocusedText : KPalette::ButtonText;
  if (!Enabled()) {
    text = KPalette::ButtonTextDisabled;
  } else if (Pressed()) {
    text = KPalette::ButtonTextPressed;
  } else if (Hover()) {
    text = KPalette::ButtonText;
  }
  canvas.SetFontColor(text);
  canvas.SetBrushStyle(KCanvas::BrushStyle::Clear);
  const QRect cell = CaptionLayout().cell;
  canvas.TextOut(cell.x(), cell.y(), caption_);
}

KControl::CaptionPlace KButton::CaptionLayout() const {
  if (caption_.isEmpty()) {
    return {};
  }
  const int width = KCanvas::TextWidthIn(font(), caption_);
  const int left = Parts().WidthOr(LeftCap, 0);
  const int right = Parts().WidthOr(RightCap, 0);
  return {QRect((Width() - width) >> 1, Pressed() ? 7 : 5, width, KCanvas::TextHeightIn(font())),
          QRect(left, 0, Width() - left - right, Height())};
}

int KButton::WholeWidth() const {
  // The caption is centred on the whole button, so the wider cap is reserved on both sides: caps
  // of 10 and 12 around a 50 pixel caption need 50 + 2 * 16 = 82.
  const int end = std::max(Parts().WidthOr(LeftCap, 0), Parts().WidthOr(RightCap, 0));
  return KCanvas::TextWidthIn(font(), caption_) + 2 * (end + 4);
}

void KButton::Click() {
  if (OnClick) {
    OnClick(this);
  }
}

void KButton::MouseDown(KMouseButton button, int, int, int) { PressByMouse(button); }

void KButton::MouseUp(KMouseButton button, int, int x, int y) {
  if (ReleaseByMouse(button, x, y)) {
    Click();
  }
}

void KButton::KeyDown(int key, int) { PressBySpace(key); }

void KButton::KeyUp(int key, int) {
  // Every release of Space clicks, whether its press came here or not.
  if (key == Qt::Key_Space && Enabled()) {
    ReleaseBySpace(key);
    Click();
  }
}
