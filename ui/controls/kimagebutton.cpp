/*
 * Chooses a bitmap from the button's state and turns a completed left click into an action or
 * OnClick, with a toggle in between. Down pictures count only once LoadDownImages has set
 * hasDownImages_.
 */
#include "ui/controls/kimagebutton.h"

KImageButton::KImageButton(QObject* owner) : KPictureButton(owner) {}

bool KImageButton::LoadImages(int normal, int hover, int pressed, int disabled) {
  LoadPicture(&normal_, normal, true);
  LoadPicture(&hover_, hover, true);
  LoadPicture(&pressed_, pressed, true);
  if (disabled != 0) {
    LoadPicture(&disabled_, disabled, false);
  }
  AddCaptionHeight();
  Invalidate();
  return true;
}

bool KImageButton::LoadDownImages(int down, int downHover, int downPressed) {
  LoadPicture(&downNormal_, down, true);
  LoadPicture(&downHover_, downHover, true);
  LoadPicture(&downPressed_, downPressed, true);
  AddCaptionHeight();
  hasDownImages_ = true;
  Invalidate();
  return true;
}

// A disabled button without a disabled picture falls through to the pictures of its other states.
const KBitmap& KImageButton::Current() const {
  if (!Enabled() && !disabled_.IsEmpty()) {
    return disabled_;
  }
  if (hasDownImages_ && Down()) {
    return Pressed() ? downPressed_ : Hover() ? downHover_ : downNormal_;
  }
  return Pressed() ? pressed_ : Hover() ? hover_ : normal_;
}

void KImageButton::MouseDown(KMouseButton button, int, int, int) { PressByMouse(button); }

void KImageButton::MouseUp(KMouseButton button, int, int x, int y) {
  // Read first, because the release may clear the pressed state.
  const bool wasPressed = Pressed();
  if (!ReleaseByMouse(button, x, y) || !wasPressed) {
    return;
  }
  // A linked action runs as the release's click, before the button's own
  // handling.
  RunAction();
  if (hasDownImages_) {
    // Done before FireClick, so an OnClick handler already sees the new Down state; with AutoDown
    // a second click leaves it down.
    SetDown(AutoDown() ? true : !Down());
  }
  if (Action() == nullptr) {
    FireClick();
  }
}
