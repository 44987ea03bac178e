/*
 * Draws a mark with a caption on either side of it and turns a completed mouse or Space press into
 * Act, which the derived control defines. The marks are held by reference, so the set must outlive
 * the control. Paint takes the caption's horizontal place from CaptionLayout, and the gap of 4
 * pixels there is the one WholeWidth counts.
 */
#include "ui/controls/kcheckcontrol.h"

#include "ui/controls/kpalette.h"
#include "ui/controls/kpictureset.h"

KCheckControl::KCheckControl(QObject* owner, KPictureSet& marks)
    : KControl(owner), marks_(marks), bgdColor_(KPalette::Background) {
  SetBounds(Left(), Top(), 100, 20);
  SetTabStop(true);
  marks_.Load();
}

void KCheckControl::SetCaption(const QString& caption) {
  caption_ = caption;
  // Without a loaded first mark the control keeps the height it had.
  if (!marks_[0].IsEmpty()) {
    SetHeight(marks_[0].Height());
  }
  Invalidate();
}

void KCheckControl::SetLeftAligment(bool left) {
  leftAligment_ = left;
  Invalidate();
}

void KCheckControl::SetBgdColor(std::uint32_t color) {
  bgdColor_ = color;
  Invalidate();
}

KControl::CaptionPlace KCheckControl::CaptionLayout() const {
  if (caption_.isEmpty()) {
    return {};
  }
  const int w = marks_.WidthOr(0, 0);
  const int width = KCanvas::TextWidthIn(font(), caption_);
  const int height = KCanvas::TextHeightIn(font());
  if (leftAligment_) {
    return {QRect(w + 4, 3, width, height), QRect(w + 4, 0, Width() - w - 4, Height())};
  }
  // The caption ends where Paint puts the mark: in a width of 100 with a 16 pixel mark and 40
  // pixels of text it runs from 40 to 80, and markX is 80.
  const int x = Width() - width - w - 4;
  return {QRect(x, 3, width, height), QRect(0, 0, Width() - w - 4, Height())};
}

int KCheckControl::WholeWidth() const {
  return marks_.WidthOr(0, 0) + 4 + KCanvas::TextWidthIn(font(), caption_);
}

void KCheckControl::Paint(KCanvas& canvas) {
  canvas.SetBrushColor(bgdColor_);
  canvas.FillRect(KRect{0, 0, Width(), Height()});
  canvas.SetFontColor(!Enabled()  ? KPalette::DisabledText
                      : Focused() ? KPalette::FocusedText
                                  : KPalette::NormalText);
  const int w = marks_.WidthOr(0, 0);
  const int markX = leftAligment_ ? 0 : Width() - w - 4;
  const int state = !Enabled() ? 3 : Pressed() ? 2 : Hover() ? 1 : 0;
  // Unchecked marks start at index 4, so an unchecked mark under the mouse is 4 + 1 = 5.
  canvas.Draw(markX, 0, marks_[(checked_ ? 0 : 4) + state]);
  const QRect cell = CaptionLayout().cell;
  canvas.TextOut(cell.x(), 3, caption_);
}

void KCheckControl::MouseDown(KMouseButton button, int, int, int) { PressByMouse(button); }

void KCheckControl::MouseUp(KMouseButton button, int, int x, int y) {
  if (ReleaseByMouse(button, x, y)) {
    Act();
  }
}

void KCheckControl::KeyDown(int key, int) { PressBySpace(key); }

void KCheckControl::KeyUp(int key, int) {
  if (ReleaseBySpace(key)) {
    Act();
  }
}
