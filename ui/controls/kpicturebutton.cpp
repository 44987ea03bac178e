/*
 * Gives picture buttons their caption, tool tip, size and painting. The derived class supplies the
 * pictures through Normal and Current: sizes are taken from the normal picture, painting uses the
 * current one. The caption sits at the bottom edge, so the height has to include it, either
 * through SetCaption or through AddCaptionHeight after a picture was loaded.
 */
#include "ui/controls/kpicturebutton.h"

#include <QImage>
#include <algorithm>

#include "platform/kaction.h"
#include "ui/controls/kpalette.h"
#include "ui/controls/kpictures.h"

KPictureButton::KPictureButton(QObject* owner) : KControl(owner) { SetBounds(0, 0, 20, 20); }

void KPictureButton::SetHint(const QString& hint, bool show) {
  hint_ = hint;
  showHint_ = show;
  // An empty tool tip switches the hint off while hint_ keeps its text.
  setToolTip(show ? hint : QString());
}

int KPictureButton::CaptionHeight() const {
  QImage scratch(1, 1, QImage::Format_RGB32);
  KCanvas canvas(&scratch);
  canvas.SetFont(font());
  return canvas.TextHeight(caption_);
}

void KPictureButton::SetCaption(const QString& caption) {
  caption_ = caption;
  SetHint(caption, true);
  // The height is worked out afresh, so repeated calls do not add up: a 40-pixel picture and a
  // 15-pixel caption give 58.
  SetHeight(Normal().Height() + (caption_.isEmpty() ? 0 : CaptionHeight() + 3));
  Invalidate();
}

KControl::CaptionPlace KPictureButton::CaptionLayout() const {
  if (caption_.isEmpty()) {
    return {};
  }
  const int width = KCanvas::TextWidthIn(font(), caption_);
  const int height = KCanvas::TextHeightIn(font());
  return {QRect((Width() - width) >> 1, Height() - height, width, height), rect()};
}

int KPictureButton::WholeWidth() const {
  const int caption = caption_.isEmpty() ? 0 : KCanvas::TextWidthIn(font(), caption_) + 4;
  return std::max(Normal().Width(), caption);
}

void KPictureButton::SetPictureCentred(bool centred) {
  pictureCentred_ = centred;
  Invalidate();
}

void KPictureButton::SetDown(bool down) {
  down_ = down;
  Invalidate();
}

void KPictureButton::ActionChanged(const KAction& action) {
  SetHint(QString::fromStdString(action.Hint()), true);
}

void KPictureButton::LoadPicture(KBitmap* bitmap, int id, bool resize) {
  // A picture that is missing leaves the size as it was.
  if (KPictures::Load(bitmap, id) && resize) {
    // The picture's size replaces the whole height, caption room included; AddCaptionHeight puts
    // that room back.
    SetBounds(Left(), Top(), bitmap->Width(), bitmap->Height());
  }
}

void KPictureButton::AddCaptionHeight() {
  if (!caption_.isEmpty()) {
    // This adds to the present height, so it belongs once after each resize to a picture.
    SetHeight(Height() + CaptionHeight() + 3);
  }
}

void KPictureButton::RunAction() {
  if (Action() != nullptr) {
    Action()->Execute();
  }
}

void KPictureButton::FireClick() {
  if (OnClick) {
    OnClick(this);
  }
}

void KPictureButton::Paint(KCanvas& canvas) {
  canvas.SetBrushColor(KPalette::Background);
  canvas.FillRect(KRect{0, 0, Width(), Height()});
  canvas.SetFontColor(Pressed() || Hover() ? KPalette::ImageButtonCaptionHot
                                           : KPalette::ImageButtonCaption);
  canvas.Draw(pictureCentred_ ? (Width() - Current().Width()) / 2 : 0, 0, Current());
  // A clear brush keeps the text from filling its background over the picture.
  canvas.SetBrushStyle(KCanvas::BrushStyle::Clear);
  const QRect cell = CaptionLayout().cell;
  canvas.TextOut(cell.x(), cell.y(), caption_);
  canvas.SetBrushStyle(KCanvas::BrushStyle::Solid);
}
