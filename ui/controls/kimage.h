#pragma once

#include "platform/kbitmap.h"
#include "platform/kcanvas.h"
#include "platform/kcontrol.h"

// A still picture of the program's pictures by id, sized to the picture
// (the tool bar's separators). It takes no input and no focus.
class KImage : public KControl {
 public:
  explicit KImage(QObject* owner);

  // The picture of the id; the control takes its size. False, leaving the
  // control empty and its size as it was, when the id has no picture.
  bool LoadPicture(int id);
  int PictureId() const { return pictureId_; }

 protected:
  void Paint(KCanvas& canvas) override;

 private:
  KBitmap picture_;
  int pictureId_ = 0;
};
