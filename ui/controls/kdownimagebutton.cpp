#include "ui/controls/kdownimagebutton.h"

#include <QColor>
#include <QEvent>
#include <QImage>
#include <QMouseEvent>

#include "platform/kaction.h"

KDownImageButton::KDownImageButton(QObject* owner) : KPictureButton(owner) {}

bool KDownImageButton::LoadImages(int normal, int hover, int down, int downHover, int disabled) {
  LoadPicture(&normal_, normal, true);
  LoadPicture(&hover_, hover, true);
  if (disabled != 0) {
    LoadPicture(&disabled_, disabled, false);
  }
  LoadPicture(&downNormal_, down, true);
  LoadPicture(&downHover_, downHover, true);
  AddCaptionHeight();
  Invalidate();
  return true;
}

namespace {

// The picture faded into its ground (the colour of its top-left corner): a
// third of the way from the ground to each pixel, its transparency kept.
KBitmap Faded(const KBitmap& picture) {
  QImage image = picture.Image().convertToFormat(QImage::Format_RGB32);
  if (image.isNull()) {
    return {};
  }
  const QColor ground = image.pixelColor(0, 0);
  auto fade = [](int from, int to) { return from + (to - from) / 3; };
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      image.setPixelColor(x, y,
                          QColor(fade(ground.red(), c.red()), fade(ground.green(), c.green()),
                                 fade(ground.blue(), c.blue())));
    }
  }
  KBitmap faded(image);
  if (picture.Transparent()) {
    if (picture.AutomaticTransparency()) {
      faded.SetTransparent(true);
    } else {
      faded.SetTransparentColor(picture.TransparentColor());
    }
  }
  return faded;
}

}  // namespace

void KDownImageButton::FollowActionEnabled() {
  followEnabled_ = true;
  disabled_ = Faded(normal_);
  disabledDown_ = Faded(downNormal_);
  Invalidate();
}

void KDownImageButton::ActionChanged(const KAction& action) {
  KPictureButton::ActionChanged(action);
  if (followEnabled_) {
    SetEnabled(action.Enabled());
  }
}

const KBitmap& KDownImageButton::Current() const {
  if (!Enabled() && !disabled_.IsEmpty()) {
    return Down() && !disabledDown_.IsEmpty() ? disabledDown_ : disabled_;
  }
  if (Down()) {
    return Hover() ? downHover_ : downNormal_;
  }
  return Hover() ? hover_ : normal_;
}

bool KDownImageButton::event(QEvent* event) {
  // A disabled widget gets no mouse events of its own; the press is seen
  // here, before they are dropped.
  if (!isEnabled() && event->type() == QEvent::MouseButtonPress && OnDisabledPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    OnDisabledPress(this);
    event->accept();
    return true;
  }
  return KPictureButton::event(event);
}

void KDownImageButton::DblClick() {
  doubleClicked_ = true;
  KPictureButton::DblClick();
}

void KDownImageButton::MouseDown(KMouseButton button, int, int x, int y) {
  if (button != KMouseButton::Left) {
    return;
  }
  if (doubleClicked_) {
    doubleClicked_ = false;
    clicked_ = false;
    return;
  }
  if (!Enabled()) {
    return;
  }
  clicked_ = true;
  if (TabStop()) {
    setFocus(Qt::MouseFocusReason);
  }
  if (x >= 0 && x < Width() && y >= 0 && y < Height()) {
    SetDown(AutoDown() ? true : !Down());
    if (Action() == nullptr) {
      FireClick();
    }
  }
  SetPressed(true);
  Invalidate();
}

void KDownImageButton::MouseUp(KMouseButton button, int, int x, int y) {
  if (button == KMouseButton::Right && Enabled() && popupMenu_ != nullptr) {
    popupMenu_->popup(mapToGlobal(QPoint(x, y)));
    return;
  }
  if (button != KMouseButton::Left || !Enabled()) {
    return;
  }
  const bool inside = x >= 0 && x < Width() && y >= 0 && y < Height();
  const bool clicked = clicked_;
  clicked_ = false;
  if (inside && clicked) {
    RunAction();
  } else if (!inside && Pressed()) {
    if (Action() != nullptr) {
      RunAction();
    } else {
      FireClick();
    }
  }
  SetPressed(false);
  Invalidate();
}
