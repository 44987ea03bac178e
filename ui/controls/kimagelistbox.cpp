/*
 * Keeps the rows in a vector and turns the scroll position into places on screen. FirstRow names
 * the first row shown; Paint and HitTest both walk down from it by ItemHeight, so what is drawn
 * and what the mouse hits agree. Adding and clearing recompute the scroll range and repaint, or
 * leave both to EndUpdate while the update bracket is open. The mouse handlers keep a hovered and
 * a pressed index, and a release on the pressed row moves the selection and raises the events.
 * Selecting from code raises none of them.
 */
#include "ui/controls/kimagelistbox.h"

#include <algorithm>
#include <cstring>

#include "ui/controls/kimagelist.h"
#include "ui/controls/kscrollbar.h"

KImageListBox::KImageListBox(QObject* owner) : KImageRows(owner, 0xAFAFAF, 0xDFDFDF, 0xFFFFFF) {
  bar_->OnChange = [this](KControl*) { Invalidate(); };
}

KImageListBox::~KImageListBox() = default;

// Rows are added outside of painting, when no canvas is at hand, so a one-pixel image lends one;
// its size does not matter because nothing is drawn on it.
int KImageListBox::TextWidth(const QString& text) const {
  QImage probe(1, 1, QImage::Format_RGB32);
  KCanvas canvas(&probe);
  canvas.SetFont(font());
  return canvas.TextWidth(text);
}

bool KImageListBox::AddItem(int image, int secondImage, int id, const QString& caption) {
  widestCaption_ = std::max(widestCaption_, TextWidth(caption));
  KImageListBoxItem item;
  item.image = image;
  item.secondImage = secondImage;
  item.id = id;
  item.caption = caption;
  item.expanded = true;
  items_.push_back(std::move(item));
  // UpdateScrollRange walks the whole list, so filling a long list inside the update bracket
  // spares one walk for each added row.
  if (!updating_) {
    UpdateScrollRange();
    Invalidate();
  }
  return true;
}

void KImageListBox::Clear() {
  items_.clear();
  itemIndex_ = -1;
  if (!updating_) {
    UpdateScrollRange();
    Invalidate();
  }
}

void KImageListBox::EndUpdate() {
  updating_ = false;
  UpdateScrollRange();
  Invalidate();
}

// The scroll range is left as it was: it follows at the next add, clear,
// resize or EndUpdate, and until then the row walk keeps inside the list.
bool KImageListBox::DeleteSelected() {
  if (itemIndex_ < 0 || itemIndex_ >= GetCount()) {
    return false;
  }
  items_.erase(items_.begin() + itemIndex_);
  // The index would otherwise name the row that moved up into the gap.
  itemIndex_ = -1;
  Invalidate();
  return true;
}

int KImageListBox::GetItemID(int index) const {
  return index >= 0 && index < GetCount() ? Item(index).id : -1;
}

int KImageListBox::GetSelectedID() const { return GetItemID(itemIndex_); }

QString KImageListBox::GetSelectedCaption() const {
  return itemIndex_ >= 0 && itemIndex_ < GetCount() ? Item(itemIndex_).caption : QString();
}

// Takes the first row with that caption and scrolls it to the top; without a match nothing stays
// selected and the scroll position is kept.
void KImageListBox::SelectByCaption(const QString& text) {
  itemIndex_ = -1;
  for (int i = 0; i < GetCount(); ++i) {
    if (Item(i).caption == text) {
      itemIndex_ = i;
      bar_->SetPos(i);
      break;
    }
  }
  Invalidate();
}

// Works as SelectByCaption does: the first of several equal ids wins, and an unknown id clears the
// selection.
void KImageListBox::SelectByID(int id) {
  itemIndex_ = -1;
  for (int i = 0; i < GetCount(); ++i) {
    if (Item(i).id == id) {
      itemIndex_ = i;
      bar_->SetPos(i);
      break;
    }
  }
  Invalidate();
}

int KImageListBox::GetTotalHeight() const {
  int total = 0;
  for (const KImageListBoxItem& item : items_) {
    total += ItemHeight(item);
  }
  return total;
}

int KImageListBox::GetPreferredWidth() const {
  return bar_->Width() + (images_ != nullptr ? imageWidth_ : 0) + widestCaption_;
}

void KImageListBox::SortByCaption() {
  std::stable_sort(items_.begin(), items_.end(),
                   [](const KImageListBoxItem& a, const KImageListBoxItem& b) {
                     const QByteArray x = a.caption.toUtf8();
                     const QByteArray y = b.caption.toUtf8();
                     const int n = std::min(x.size(), y.size());
                     const int c = std::memcmp(x.constData(), y.constData(), n);
                     // When one caption begins with the other, the shorter one comes first: "Tab"
                     // before "Table". Equal captions keep their order, since the sort is stable.
                     return c != 0 ? c < 0 : x.size() < y.size();
                   });
}

void KImageListBox::SetItemIndex(int index) {
  if (index < 0 || index >= GetCount() || index == itemIndex_) {
    return;
  }
  itemIndex_ = index;
  Invalidate();
}

void KImageListBox::SetImages(const KImageList* images) {
  images_ = images;
  // The row height follows the pictures; without a list it falls back to 20, the value a new
  // control starts with.
  rowHeight_ = images != nullptr ? images->Height() : 20;
  imageWidth_ = images != nullptr ? images->Width() : 0;
  Invalidate();
}

void KImageListBox::SetOverFrameColors(std::uint32_t top, std::uint32_t bottom) {
  overFrameColor1_ = top;
  overFrameColor2_ = bottom;
  Invalidate();
}

void KImageListBox::SetDrawOverFrame(bool on) {
  drawOverFrame_ = on;
  Invalidate();
}

int KImageListBox::ItemHeight(const KImageListBoxItem& item) const {
  if (item.expanded && !item.children.empty()) {
    // The item's own row plus one for each child: three children at a row height of 20 make 80.
    // Children of children are not counted, and DrawItem does not draw them either.
    return (static_cast<int>(item.children.size()) + 1) * rowHeight_;
  }
  return rowHeight_;
}

int KImageListBox::UsableWidth() const {
  // isHidden asks about the bar's own state, so the answer does not depend on whether the parent
  // window is on screen yet.
  return bar_->isHidden() ? Width() : Width() - bar_->Width();
}

int KImageListBox::FirstRow() const {
  // std::clamp needs a lower bound not above the upper one; the inner max keeps that for an empty
  // list, where the count less one is -1.
  return std::clamp(bar_->Pos(), 0, std::max(GetCount() - 1, 0));
}

// Rows are half open: with childless rows of 20 and the bar at 2, y = 40 is the first line of item
// 4, not the last of item 3. Points over the bar or under the last row give -1.
int KImageListBox::HitTest(int x, int y) const {
  if (x < 0 || x >= UsableWidth()) {
    return -1;
  }
  int top = 0;
  for (int i = FirstRow(); i < GetCount() && top <= Height(); ++i) {
    const int bottom = top + ItemHeight(Item(i));
    if (y >= top && y < bottom) {
      return i;
    }
    top = bottom;
  }
  return -1;
}

// Counts the rows whose lower edge lies below the control, and that number becomes the last scroll
// position. Eight rows of 20 in a height of 100 end at 20 to 160; three end past 100, so the bar
// runs from 0 to 3, and at 3 the last five rows fill the control.
void KImageListBox::UpdateScrollRange() {
  int bottom = 0;
  int below = 0;
  for (const KImageListBoxItem& item : items_) {
    bottom += ItemHeight(item);
    if (bottom > Height()) {
      ++below;
    }
  }
  SetBarRange(below);
}

void KImageListBox::Paint(KCanvas& canvas) {
  const int width = UsableWidth();
  canvas.SetFont(font());
  canvas.SetBrushStyle(KCanvas::BrushStyle::Solid);
  canvas.SetBrushColor(bgdColor_);
  canvas.FillRect(KRect{0, 0, Width(), Height()});
  // Inside the update bracket only the background is shown, because the scroll range may not match
  // the rows yet.
  if (updating_) {
    return;
  }
  int top = 0;
  for (int i = FirstRow(); i < GetCount() && top <= Height(); ++i) {
    const KRect row{0, top, width, top + ItemHeight(Item(i))};
    DrawItem(canvas, i, row);
    // The line takes the row's last pixel line, as the next row starts at row.Bottom; the last
    // item needs none.
    if (drawSeparator_ && i != GetCount() - 1) {
      canvas.SetPenColor(SeparatorColor);
      canvas.MoveTo(0, row.Bottom - 1);
      canvas.LineTo(width, row.Bottom - 1);
    }
    top = row.Bottom;
  }
}

void KImageListBox::DrawItem(KCanvas& canvas, int index, const KRect& row) {
  const KImageListBoxItem& item = Item(index);
  const bool hovered = index == hoverIndex_;
  const bool pressed = index == pressedIndex_;
  canvas.SetBrushStyle(KCanvas::BrushStyle::Solid);
  canvas.SetBrushColor(hovered || pressed ? bgdOverColor_ : bgdColor_);
  canvas.FillRect(row);
  if (images_ != nullptr) {
    canvas.SetBrushColor(hovered ? bgdOverColor_ : bgdColor_);
    canvas.FillRect(
        KRect{row.Left, row.Top, row.Left + images_->Width(), row.Top + images_->Height()});
    // A second picture of -1 means there is none, and the row keeps its first picture under the
    // mouse.
    const int picture =
        (hovered || pressed) && item.secondImage != -1 ? item.secondImage : item.image;
    // At gives null for -1 or any other index outside the picture list, so such a row shows just
    // the filled cell.
    if (const KBitmap* bitmap = images_->At(picture)) {
      canvas.Draw(row.Left, row.Top, *bitmap);
    }
  }
  if (drawPickFrame_ && pressed) {
    canvas.SetBrushColor(fontPickColor_);
    canvas.FrameRect(row);
  }
  const bool selected = index == itemIndex_;
  canvas.SetFontColor(CaptionColor(selected, fontSelectedColor_, pressed, hovered));
  canvas.SetFontBold(selected);
  canvas.SetBrushStyle(KCanvas::BrushStyle::Clear);
  // Centred in the first row height, not in the whole rectangle, which also covers the children: a
  // text 14 high in a row of 20 starts 3 below the top.
  const int textTop = row.Top + (rowHeight_ - canvas.TextHeight(item.caption)) / 2;
  canvas.TextOut(row.Left + imageWidth_ + 4, textTop, item.caption);
  if (item.expanded) {
    for (size_t k = 0; k < item.children.size(); ++k) {
      const KImageListBoxItem& child = item.children[k];
      const int step = static_cast<int>(k) + 1;
      if (images_ != nullptr && child.image != -1) {
        const int y = row.Top + step * images_->Height();
        canvas.SetBrushStyle(KCanvas::BrushStyle::Solid);
        canvas.SetBrushColor(bgdColor_);
        canvas.FillRect(KRect{row.Left, y, row.Left + images_->Width(), y + images_->Height()});
        if (const KBitmap* bitmap = images_->At(child.image)) {
          canvas.Draw(row.Left, y, *bitmap);
        }
        canvas.SetBrushStyle(KCanvas::BrushStyle::Clear);
      }
      canvas.TextOut(row.Left + imageWidth_ + 14, row.Top + step * rowHeight_, child.caption);
    }
  }
  canvas.SetFontBold(false);
  if (drawOverFrame_ && hovered) {
    canvas.SetPenColor(overFrameColor1_);
    canvas.MoveTo(row.Left, row.Top);
    canvas.LineTo(row.Right, row.Top);
    canvas.SetPenColor(overFrameColor2_);
    canvas.MoveTo(row.Left, row.Bottom - 1);
    canvas.LineTo(row.Right, row.Bottom - 1);
  }
}

void KImageListBox::MouseDown(KMouseButton button, int, int x, int y) {
  if (button != KMouseButton::Left || !Enabled() || updating_) {
    return;
  }
  if (TabStop()) {
    setFocus(Qt::MouseFocusReason);
  }
  // The press only marks the row; MouseUp selects it if the release hits the same one, so dragging
  // away cancels the choice.
  pressedIndex_ = HitTest(x, y);
  Invalidate();
}

void KImageListBox::MouseMove(int, int x, int y) {
  if (!Enabled()) {
    return;
  }
  // During an update no row counts as hit, so a hover left from before is taken back here.
  const int hit = updating_ ? -1 : HitTest(x, y);
  if (hit != -1 && hit != hoverIndex_) {
    hoverIndex_ = hit;
    Invalidate();
  } else if (hit == -1 && hoverIndex_ != -1) {
    hoverIndex_ = -1;
    Invalidate();
  }
}

void KImageListBox::MouseUp(KMouseButton button, int, int x, int y) {
  if (button != KMouseButton::Left || !Enabled() || updating_) {
    return;
  }
  const int hit = HitTest(x, y);
  if (hit != -1) {
    // With imageClick_ on, a release over the picture does not select the row, even when no
    // OnImageClick is set.
    if (images_ != nullptr && x < imageWidth_ && imageClick_) {
      if (OnImageClick) {
        OnImageClick(this, Item(hit).id);
      }
    } else if (hit == pressedIndex_) {
      // The index is set before the events, so that handlers read the new choice. OnChange is
      // raised even when the row was selected already.
      itemIndex_ = hit;
      if (OnChange) {
        OnChange(this);
      }
      Invalidate();
      if (OnClick) {
        OnClick(this);
      }
    }
  }
  pressedIndex_ = -1;
  Invalidate();
}

void KImageListBox::MouseLeave() {
  if (Enabled() && !updating_ && hoverIndex_ != -1) {
    hoverIndex_ = -1;
    Invalidate();
  }
}

void KImageListBox::resizeEvent(QResizeEvent* event) {
  KControl::resizeEvent(event);
  if (bar_ != nullptr) {
    // A new height changes how many rows end below the control.
    UpdateScrollRange();
  }
}
