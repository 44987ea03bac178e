#include "ui/controls/kdownimagebutton.h"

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

const KBitmap& KDownImageButton::Current() const {
  if (!Enabled() && !disabled_.IsEmpty()) {
    return disabled_;
  }
  if (Down()) {
    return Hover() ? downHover_ : downNormal_;
  }
  return Hover() ? hover_ : normal_;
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
