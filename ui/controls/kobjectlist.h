#pragma once

#include <QString>

#include "platform/kbitmap.h"
#include "platform/kcanvas.h"
#include "platform/kcontrol.h"

class KImageTreeView;

// The frame of the scene object list: a rounded caption bar at the top, a
// rounded footer at the bottom (it takes the list's buttons) and thin side
// borders, around one KImageTreeView that follows every resize, 1 pixel
// inside each side, below the caption bar and above the footer.
class KObjectList : public KControl {
 public:
  explicit KObjectList(QObject* owner);
  ~KObjectList() override;

  KImageTreeView* Tree() const { return tree_; }
  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption);

  static constexpr std::uint32_t BorderColor = 0x2F2F2F;
  static constexpr std::uint32_t CaptionColor = 0x00C0FF;

 protected:
  void Paint(KCanvas& canvas) override;

 private:
  KBitmap captionLeft_;
  KBitmap captionMiddle_;
  KBitmap captionRight_;
  KBitmap footerLeft_;
  KBitmap footerMiddle_;
  KBitmap footerRight_;
  QString caption_;
  KImageTreeView* tree_ = nullptr;
};
