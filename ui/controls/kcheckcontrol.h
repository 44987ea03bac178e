#pragma once

#include <QString>
#include <cstdint>

#include "platform/kcanvas.h"
#include "platform/kcontrol.h"

class KPictureSet;

// What the check box and the radio button share: a mark picture by state
// and the caption beside it (right of the mark, or ending where the mark
// begins at the right edge), the clickable controls' press and release, and
// OnExit when the focus leaves. Act is what a click does.
class KCheckControl : public KControl {
 public:
  const QString& Caption() const { return caption_; }
  // Also makes the control as high as its marks.
  void SetCaption(const QString& caption);
  bool Checked() const { return checked_; }
  // Fires nothing.
  virtual void SetChecked(bool checked) = 0;
  bool LeftAligment() const { return leftAligment_; }
  void SetLeftAligment(bool left);
  std::uint32_t BgdColor() const { return bgdColor_; }
  void SetBgdColor(std::uint32_t color);

  // The caption's cell beside the mark; the room is the control less the
  // mark and its gap.
  CaptionPlace CaptionLayout() const override;
  // The narrowest width that shows the whole caption beside the mark.
  int WholeWidth() const;

 protected:
  // The marks: checked normal, hover, pressed, disabled, then unchecked.
  KCheckControl(QObject* owner, KPictureSet& marks);

  virtual void Act() = 0;
  void StoreChecked(bool checked) { checked_ = checked; }
  void Paint(KCanvas& canvas) override;
  void MouseDown(KMouseButton button, int shift, int x, int y) override;
  void MouseUp(KMouseButton button, int shift, int x, int y) override;
  void KeyDown(int key, int shift) override;
  void KeyUp(int key, int shift) override;

 private:
  KPictureSet& marks_;
  bool checked_ = false;
  bool leftAligment_ = true;
  QString caption_;
  std::uint32_t bgdColor_;
};
