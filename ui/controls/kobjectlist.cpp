/*
 * Draws a frame from six pictures, three for the caption bar and three for the footer, around a
 * child tree. The picture heights fix both the painted frame and the space left for the tree, so
 * the constructor loads them before it places the tree. After that the anchors keep the tree's
 * margins as the control is resized.
 */
#include "ui/controls/kobjectlist.h"

#include <algorithm>

#include "platform/kalignment.h"
#include "ui/controls/kimagetreeview.h"
#include "ui/controls/kpictures.h"

namespace {

// Halved rounding down, also below zero.
int HalfDown(int value) { return value >= 0 ? value / 2 : -((1 - value) / 2); }

}  // namespace

KObjectList::KObjectList(QObject* owner) : KControl(owner) {
  SetBounds(Left(), Top(), 100, 100);
  SetTabStop(false);
  KPictures::Load(&captionLeft_, 10130);
  KPictures::Load(&captionMiddle_, 10131);
  KPictures::Load(&captionRight_, 10132);
  KPictures::Load(&footerLeft_, 10133);
  KPictures::Load(&footerMiddle_, 10134);
  KPictures::Load(&footerRight_, 10135);
  tree_ = new KImageTreeView(this);
  // With a caption picture 30 high and a footer 20 high, the tree gets 50 of the initial 100
  // pixels.
  tree_->SetBounds(1, captionLeft_.Height(), Width() - 2,
                   Height() - captionLeft_.Height() - footerLeft_.Height());
  tree_->SetAnchors(KAlignment::AnchorLeft | KAlignment::AnchorTop | KAlignment::AnchorRight |
                    KAlignment::AnchorBottom);
  tree_->SetEnableMultiSelect(true);
  tree_->SetDrawSeparator(false);
}

KObjectList::~KObjectList() = default;

void KObjectList::SetCaption(const QString& caption) {
  caption_ = caption;
  Invalidate();
}

void KObjectList::Paint(KCanvas& canvas) {
  const int w = Width();
  const int h = Height();
  canvas.SetPenColor(BorderColor);
  canvas.MoveTo(0, 0);
  canvas.LineTo(0, h);
  canvas.MoveTo(w - 1, 0);
  canvas.LineTo(w - 1, h);

  canvas.Draw(0, 0, captionLeft_);
  const KRect bar{captionLeft_.Width(), 0, w - captionRight_.Width(), captionMiddle_.Height()};
  // In a control narrower than its two end pieces the bar's width is zero or negative, and the
  // stretched middle is left out.
  if (bar.Width() > 0) {
    canvas.StretchDraw(bar, captionMiddle_);
  }
  canvas.Draw(w - captionRight_.Width(), 0, captionRight_);

  if (!caption_.isEmpty()) {
    canvas.SetFont(font());
    canvas.SetFontColor(CaptionColor);
    canvas.SetBrushStyle(KCanvas::BrushStyle::Clear);
    // A caption too wide for the bar starts at its left edge, so its beginning stays readable. The
    // height has no such limit: text 3 pixels taller than the bar gets y = -2, rounded down.
    const int x = bar.Left + std::max(0, HalfDown(bar.Width() - canvas.TextWidth(caption_)));
    const int y = HalfDown(captionMiddle_.Height() - canvas.TextHeight(caption_));
    canvas.TextRect(bar, x, y, caption_);
  }

  canvas.Draw(0, h - footerLeft_.Height(), footerLeft_);
  const KRect footer{footerLeft_.Width(), h - footerLeft_.Height(), w - footerRight_.Width(), h};
  if (footer.Width() > 0) {
    canvas.StretchDraw(footer, footerMiddle_);
  }
  canvas.Draw(w - footerRight_.Width(), h - footerRight_.Height(), footerRight_);
}
