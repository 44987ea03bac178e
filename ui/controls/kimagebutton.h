#pragma once

#include "ui/controls/kpicturebutton.h"

// The picture button of the tool bars and pages: its picture follows hover
// and press; given down pictures it also toggles (or, with AutoDown, stays
// down) on a click. A click is a left press released inside; it fires
// OnClick, or runs the linked action instead.
class KImageButton : public KPictureButton {
 public:
  explicit KImageButton(QObject* owner);

  // The pictures by id (disabled 0: none); the button takes each one's size.
  bool LoadImages(int normal, int hover, int pressed, int disabled);
  bool LoadDownImages(int down, int downHover, int downPressed);
  bool HasDownImages() const { return hasDownImages_; }

 protected:
  const KBitmap& Current() const override;
  const KBitmap& Normal() const override { return normal_; }
  void MouseDown(KMouseButton button, int shift, int x, int y) override;
  void MouseUp(KMouseButton button, int shift, int x, int y) override;

 private:
  bool hasDownImages_ = false;
  KBitmap normal_;
  KBitmap hover_;
  KBitmap pressed_;
  KBitmap downNormal_;
  KBitmap downHover_;
  KBitmap downPressed_;
  KBitmap disabled_;
};
