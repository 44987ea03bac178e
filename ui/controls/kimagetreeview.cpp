/*
 * Holds the rows as a tree of owned items but works on them as a flat sequence: NextVisibleItem
 * steps over the rows that are unfolded, NextItem over all of them. The scroll position is an
 * index into the visible sequence, and Paint and ItemAt walk down from there in steps of the
 * picture height. Without a picture list rows are neither drawn nor hit. MouseDown marks a row and
 * the zone that was pressed; MouseUp turns them into a fold, a picture click or a selection,
 * raises the events and then brings the scroll bar up to date.
 */
#include "ui/controls/kimagetreeview.h"

#include <algorithm>

#include "ui/controls/kimagelist.h"
#include "ui/controls/kpictures.h"
#include "ui/controls/kscrollbar.h"

namespace {

constexpr int LevelIndent = 10;
constexpr int GlyphFallbackWidth = 17;
constexpr int RootLeadIn = 5;
constexpr int ChildLeadIn = 20;

// Halved rounding down, also below zero.
int HalfDown(int value) { return value >= 0 ? value / 2 : -((1 - value) / 2); }

}  // namespace

// Counts all levels, folded or not: one child that has two children of its own gives 3.
int KImageTreeViewItem::CountDescendants() const {
  int count = 0;
  for (const std::unique_ptr<KImageTreeViewItem>& child : children_) {
    count += 1 + child->CountDescendants();
  }
  return count;
}

KImageTreeView::KImageTreeView(QObject* owner) : KImageRows(owner, 0xA9A9A9, 0xA9A9A9, 0xA9A9A9) {
  // The results are not checked, because drawing copes with an empty picture: Tile skips it and
  // GlyphWidth has a fixed width to fall back on.
  KPictures::Load(&rootTile_, 21129);
  KPictures::Load(&groupTile_, 21026);
  KPictures::Load(&childTile_, 21027);
  KPictures::Load(&childMark_, 21028);
  KPictures::Load(&collapsedGlyph_, 21029);
  KPictures::Load(&collapsedHotGlyph_, 21030);
  KPictures::Load(&expandedGlyph_, 21031);
  KPictures::Load(&expandedHotGlyph_, 21032);
  bar_->OnChange = [this](KControl*) { ScrollBarChanged(); };
}

KImageTreeView::~KImageTreeView() {
  // The rows go before the widgets, so that nothing reaches a row while
  // the children are torn down.
  hotItem_ = nullptr;
  roots_.clear();
}

// Serves roots and children alike; list is the sibling list that takes the row. Rows are held by
// unique_ptr, so their addresses stay put when the list grows, which the parent and next pointers
// rely on.
KImageTreeViewItem* KImageTreeView::Append(std::vector<std::unique_ptr<KImageTreeViewItem>>& list,
                                           KImageTreeViewItem* parent, int image, int hotImage,
                                           const QString& caption, bool selected, int id,
                                           bool multiSelectable) {
  auto item = std::make_unique<KImageTreeViewItem>(parent, this);
  item->image_ = image;
  item->hotImage_ = hotImage;
  item->caption_ = caption;
  item->id_ = id;
  item->selected_ = selected;
  item->multiSelectable_ = multiSelectable;
  item->expanded_ = autoExpand_;
  // Taken before the move below, which leaves item empty.
  KImageTreeViewItem* added = item.get();
  if (!list.empty()) {
    // The link is made before the push, while back() is still the previous sibling.
    list.back()->next_ = added;
  }
  list.push_back(std::move(item));
  return added;
}

KImageTreeViewItem* KImageTreeView::AddItem(int image, int hotImage, const QString& caption,
                                            bool selected, int id, bool multiSelectable) {
  KImageTreeViewItem* item =
      Append(roots_, nullptr, image, hotImage, caption, selected, id, multiSelectable);
  if (!updating_) {
    UpdateScrollBar();
    // A new root goes to the end, so the view follows it there. The range has to be updated first,
    // or Max would not count the new row. AddChildItem leaves the position alone.
    bar_->SetPos(bar_->Max());
    Invalidate();
  }
  return item;
}

KImageTreeViewItem* KImageTreeView::AddChildItem(KImageTreeViewItem* parent, int image,
                                                 int hotImage, const QString& caption,
                                                 bool selected, int id, bool multiSelectable) {
  // Without a parent nothing is added; the row does not become a root.
  if (parent == nullptr) {
    return nullptr;
  }
  KImageTreeViewItem* item =
      Append(parent->children_, parent, image, hotImage, caption, selected, id, multiSelectable);
  if (!updating_) {
    UpdateScrollBar();
    Invalidate();
  }
  return item;
}

void KImageTreeView::Clear() {
  // Points into the rows that are freed next, so it is dropped first.
  hotItem_ = nullptr;
  roots_.clear();
  if (!updating_) {
    UpdateScrollBar();
    Invalidate();
  }
}

void KImageTreeView::EndUpdate() {
  updating_ = false;
  UpdateScrollBar();
  Invalidate();
}

KImageTreeViewItem* KImageTreeView::FirstRootItem() const {
  return roots_.empty() ? nullptr : roots_.front().get();
}

// Counts visible rows from the first root: position 2 gives the third one. The result is null for
// an empty tree or a position past the last visible row, and the walks that start here then do
// nothing.
KImageTreeViewItem* KImageTreeView::FirstVisibleItem() const {
  const int pos = bar_->Pos();
  int index = 0;
  for (KImageTreeViewItem* item = FirstRootItem(); item != nullptr;
       item = NextVisibleItem(item), ++index) {
    if (index == pos) {
      return item;
    }
  }
  return nullptr;
}

namespace {

// The next sibling of the row or of its nearest ancestor that has one.
KImageTreeViewItem* NextAfter(const KImageTreeViewItem* item) {
  // After the last grandchild of a root the climb passes the child and the root until one has a
  // sibling; when none has, the null ends the walk.
  for (const KImageTreeViewItem* row = item; row != nullptr; row = row->Parent()) {
    if (row->Next() != nullptr) {
      return row->Next();
    }
  }
  return nullptr;
}

}  // namespace

KImageTreeViewItem* KImageTreeView::NextVisibleItem(const KImageTreeViewItem* item) {
  if (item == nullptr) {
    return nullptr;
  }
  // A folded row's children are stepped over, which is what makes this the order on screen.
  if (item->HasChildren() && item->Expanded()) {
    return item->FirstChild();
  }
  return NextAfter(item);
}

// Goes into the children even when the row is folded, so loops that must reach all rows, such as
// selecting or clearing marks, use this walk.
KImageTreeViewItem* KImageTreeView::NextItem(const KImageTreeViewItem* item) {
  if (item == nullptr) {
    return nullptr;
  }
  if (item->HasChildren()) {
    return item->FirstChild();
  }
  return NextAfter(item);
}

// A root is on level 0, and so is null.
int KImageTreeView::GetLevel(const KImageTreeViewItem* item) {
  int level = 0;
  for (const KImageTreeViewItem* row = item != nullptr ? item->Parent() : nullptr; row != nullptr;
       row = row->Parent()) {
    ++level;
  }
  return level;
}

// Looks at the height only; callers compare x with Indent to leave out the space before the row.
KImageTreeViewItem* KImageTreeView::ItemAt(int y) const {
  if (images_ == nullptr) {
    return nullptr;
  }
  const int height = RowHeight();
  int top = 0;
  for (KImageTreeViewItem* item = FirstVisibleItem(); item != nullptr && top <= y;
       item = NextVisibleItem(item), top += height) {
    if (y >= top && y < top + height) {
      return item;
    }
  }
  return nullptr;
}

// Counts the visible rows that end below the control. Ten rows of 16 in a height of 100: the sixth
// ends at 96, the seventh at 112, so four lie below and the bar runs from 0 to 4.
void KImageTreeView::UpdateScrollBar() {
  if (images_ == nullptr) {
    return;
  }
  const int height = RowHeight();
  int below = 0;
  int bottom = 0;
  for (const KImageTreeViewItem* item = FirstRootItem(); item != nullptr;
       item = NextVisibleItem(item)) {
    bottom += height;
    if (bottom > Height()) {
      ++below;
    }
  }
  SetBarRange(below);
}

void KImageTreeView::ScrollToSelected() {
  if (images_ == nullptr || updating_) {
    return;
  }
  const int height = RowHeight();
  int sum = 0;
  for (const KImageTreeViewItem* item = FirstVisibleItem(); item != nullptr;
       item = NextVisibleItem(item)) {
    // The height is added before the test, so a selected row cut off by the lower edge does not
    // count as in view.
    sum += height;
    if (sum > Height()) {
      break;
    }
    if (item->Selected()) {
      return;
    }
  }
  // No selected row is fully in view, so the first one in the visible order goes to the top. Rows
  // under a folded parent are not found here, which is why the callers unfold the ancestors first.
  int index = 0;
  for (const KImageTreeViewItem* item = FirstRootItem(); item != nullptr;
       item = NextVisibleItem(item), ++index) {
    if (item->Selected()) {
      bar_->SetPos(index);
      return;
    }
  }
}

namespace {

void ExpandAncestors(KImageTreeViewItem* item) {
  for (KImageTreeViewItem* row = item->Parent(); row != nullptr; row = row->Parent()) {
    row->SetExpanded(true);
  }
}

}  // namespace

void KImageTreeView::SelectID(int id) {
  if (!roots_.empty()) {
    for (KImageTreeViewItem* item = FirstRootItem(); item != nullptr; item = NextItem(item)) {
      // All rows with the id are selected and the others deselected, so an unknown id clears the
      // selection.
      item->SetSelected(item->ID() == id);
      if (item->Selected()) {
        // Unfolding in the middle of the walk does not disturb it, as NextItem ignores the
        // folding.
        ExpandAncestors(item);
      }
    }
    // The unfolded rows have to be in the range before a scroll position is chosen among them.
    UpdateScrollBar();
    ScrollToSelected();
  }
  Invalidate();
}

void KImageTreeView::SelectIDs(const std::vector<int>& ids) {
  for (KImageTreeViewItem* item = FirstRootItem(); item != nullptr; item = NextItem(item)) {
    item->SetSelected(std::find(ids.begin(), ids.end(), item->ID()) != ids.end());
    if (item->Selected()) {
      ExpandAncestors(item);
    }
  }
  UpdateScrollBar();
  // An empty list of ids clears the selection and leaves the view where it is.
  if (!ids.empty() && !roots_.empty()) {
    ScrollToSelected();
  }
  Invalidate();
}

void KImageTreeView::GetExpandedIDs(std::vector<int>& ids) const {
  ids.clear();
  for (const KImageTreeViewItem* item = FirstRootItem(); item != nullptr; item = NextItem(item)) {
    // A leaf can carry the expanded mark too, as Append sets it from autoExpand_, but only rows
    // with children have something to unfold.
    if (item->Expanded() && item->HasChildren()) {
      ids.push_back(item->ID());
    }
  }
}

void KImageTreeView::SetImages(const KImageList* images) {
  images_ = images;
  Invalidate();
}

int KImageTreeView::BarWidth() const { return bar_->isHidden() ? 0 : bar_->Width(); }

int KImageTreeView::RowHeight() const { return images_ != nullptr ? images_->Height() : 0; }

// A row with children starts 10 further right for each level, a leaf one step less: on level 2
// that is 20 and 10. A root leaf gets -10, so all points from 0 on lie inside it.
int KImageTreeView::Indent(const KImageTreeViewItem* item) {
  const int level = GetLevel(item);
  return item->HasChildren() ? LevelIndent * level : LevelIndent * level - LevelIndent;
}

int KImageTreeView::GlyphWidth() const {
  return expandedHotGlyph_.IsEmpty() ? GlyphFallbackWidth : expandedHotGlyph_.Width();
}

bool KImageTreeView::InGlyphZone(const KImageTreeViewItem* item, int x) const {
  const int indent = Indent(item);
  // Both ends are left out: with an indent of 10 and a glyph 17 wide, x from 11 to 26 hits.
  return item->HasChildren() && x > indent && x < indent + GlyphWidth();
}

bool KImageTreeView::InPictureZone(const KImageTreeViewItem* item, int x) const {
  return images_ != nullptr && item->Image() != -1 && x > Width() - BarWidth() - images_->Width();
}

void KImageTreeView::Paint(KCanvas& canvas) {
  canvas.SetFont(font());
  canvas.SetBrushStyle(KCanvas::BrushStyle::Solid);
  canvas.SetBrushColor(bgdColor_);
  canvas.FillRect(KRect{0, 0, Width(), Height()});
  if (images_ == nullptr || updating_) {
    return;
  }
  const int height = RowHeight();
  const int right = Width() - BarWidth();
  int top = 0;
  for (const KImageTreeViewItem* item = FirstVisibleItem(); item != nullptr;
       item = NextVisibleItem(item)) {
    const KRect row{0, top, right, top + height};
    DrawItem(canvas, item, row);
    // The test follows the drawing, so the row cut by the lower edge is still painted. A height of
    // 0 would never reach that edge, hence the second condition.
    if (row.Bottom > Height() || height <= 0) {
      break;
    }
    top = row.Bottom;
  }
}

void KImageTreeView::Tile(KCanvas& canvas, const KBitmap& bitmap, const KRect& row) {
  // An empty tile would advance the loop by nothing and never end it.
  if (bitmap.IsEmpty()) {
    return;
  }
  for (int k = 0; k < row.Width(); k += bitmap.Width()) {
    canvas.Draw(row.Left + k, row.Top, bitmap);
  }
}

void KImageTreeView::DrawItem(KCanvas& canvas, const KImageTreeViewItem* item, const KRect& row) {
  const int level = GetLevel(item);
  int x = 0;
  // Roots and groups start at their level's indent, leaves below a root one step to the left with
  // a mark before them. On level 1 a leaf's caption starts at 20, a group's at 15 plus the glyph's
  // width; a root without children starts at 5.
  if (level == 0 || item->HasChildren()) {
    x = row.Left + LevelIndent * level;
    if (item->HasChildren()) {
      Tile(canvas, groupTile_, row);
      const KBitmap& glyph = item->Expanded()
                                 ? (item->HotGlyph() ? expandedHotGlyph_ : expandedGlyph_)
                                 : (item->HotGlyph() ? collapsedHotGlyph_ : collapsedGlyph_);
      canvas.Draw(x, row.Top, glyph);
    } else {
      Tile(canvas, rootTile_, row);
    }
    x += RootLeadIn;
  } else {
    x = row.Left + LevelIndent * level - LevelIndent;
    Tile(canvas, childTile_, row);
    canvas.Draw(x, row.Top, childMark_);
    x += ChildLeadIn;
  }

  // The picture is composed on the row's background and drawn with the
  // cell's top-left colour left out.
  const int index = (item->HotPicture() || item->Pressed()) && item->HotImage() != -1
                        ? item->HotImage()
                        : item->Image();
  if (const KBitmap* picture = images_->At(index)) {
    QImage cellImage(images_->Width(), images_->Height(), QImage::Format_RGB32);
    if (!cellImage.isNull()) {
      KCanvas cell(&cellImage);
      cell.SetBrushStyle(KCanvas::BrushStyle::Solid);
      cell.SetBrushColor(item->Hot() ? bgdOverColor_ : bgdColor_);
      cell.FillRect(KRect{0, 0, cellImage.width(), cellImage.height()});
      cell.Draw(0, 0, *picture);
      // Read after the picture is drawn: where the picture is transparent in its corner, this is
      // the cell's background, and leaving it out lets the row's tile show through.
      const std::uint32_t corner = cell.Pixel(0, 0);
      // A deep copy, since cell is still painting on cellImage.
      KBitmap composed(cellImage.copy());
      composed.SetTransparentColor(corner);
      canvas.Draw(row.Right - composed.Width(), row.Top, composed);
    }
  }

  if (drawPickFrame_ && item->Pressed()) {
    canvas.SetPenColor(fontPickColor_);
    // With a clear brush only the outline is drawn and the row inside it stays.
    canvas.SetBrushStyle(KCanvas::BrushStyle::Clear);
    canvas.Rectangle(row);
  }

  canvas.SetFontColor(
      CaptionColor(item->Selected(), SelectedFontColor, item->Pressed(), item->Hot()));
  canvas.SetFontBold(item->Selected());
  canvas.SetBrushStyle(KCanvas::BrushStyle::Clear);

  if (item->HasChildren()) {
    x += GlyphWidth();
  }
  // The caption has to end before the picture and the scroll bar at the right edge.
  int limit = Width() - BarWidth() - (item->Image() != -1 ? images_->Width() : 0);
  const QString& caption = item->Caption();
  // A caption higher than the row gives a negative difference, which is rounded down as well: 16
  // less 19 is -3 and gives -2, where plain division would give -1.
  const int textTop = row.Top + HalfDown(images_->Height() - canvas.TextHeight(caption));
  if (canvas.TextWidth(caption) <= limit - x) {
    canvas.TextOut(x, textTop, caption);
  } else {
    // A caption that does not fit is written character by character up to the reduced limit, which
    // keeps room for the dots. When not even the first one fits, the dots stand alone.
    limit -= EllipsisMargin;
    for (const QChar character : caption) {
      const QString one(character);
      const int width = canvas.TextWidth(one);
      if (x + width > limit) {
        break;
      }
      canvas.TextOut(x, textTop, one);
      x += width;
    }
    canvas.TextOut(x, textTop, QStringLiteral("..."));
  }
  canvas.SetFontBold(false);
}

void KImageTreeView::ClearPressed() {
  for (KImageTreeViewItem* item = FirstRootItem(); item != nullptr; item = NextItem(item)) {
    item->pressed_ = false;
  }
}

void KImageTreeView::MouseDown(KMouseButton button, int, int x, int y) {
  // DblClick sets the flag, and the next press is dropped once: it marks no row, so the release
  // after it selects or folds nothing.
  if (swallowPress_) {
    swallowPress_ = false;
    return;
  }
  if (!Enabled() || updating_ || button != KMouseButton::Left) {
    return;
  }
  if (TabStop()) {
    setFocus(Qt::MouseFocusReason);
  }
  // The old mark is looked for in the whole tree, folded rows included, and remembered so that
  // pressing the same row again needs no repaint.
  KImageTreeViewItem* before = nullptr;
  for (KImageTreeViewItem* item = FirstRootItem(); item != nullptr; item = NextItem(item)) {
    if (item->pressed_) {
      before = item;
      item->pressed_ = false;
    }
  }
  pressedOnGlyph_ = false;
  pressedOnPicture_ = false;
  KImageTreeViewItem* item = ItemAt(y);
  KImageTreeViewItem* pressed = nullptr;
  if (item != nullptr && x > Indent(item)) {
    item->pressed_ = true;
    pressed = item;
    // The zones are kept from the press; MouseUp goes by them and not by where in the row the
    // button is released.
    pressedOnGlyph_ = InGlyphZone(item, x);
    pressedOnPicture_ = InPictureZone(item, x);
  }
  if (pressed != before) {
    Invalidate();
  }
}

void KImageTreeView::MouseMove(int, int x, int y) {
  if (!Enabled() || updating_) {
    return;
  }
  // The old row and its flags are saved before they are cleared, since the mouse can also change
  // zone within one row, from the caption to the glyph for instance, and that needs a repaint too.
  KImageTreeViewItem* before = hotItem_;
  bool wasHot = false;
  bool wasHotPicture = false;
  bool wasHotGlyph = false;
  if (hotItem_ != nullptr) {
    wasHot = hotItem_->hot_;
    wasHotPicture = hotItem_->hotPicture_;
    wasHotGlyph = hotItem_->hotGlyph_;
    hotItem_->hot_ = false;
    hotItem_->hotPicture_ = false;
    hotItem_->hotGlyph_ = false;
    hotItem_ = nullptr;
  }
  KImageTreeViewItem* item = ItemAt(y);
  if (item != nullptr && x > Indent(item)) {
    item->hotGlyph_ = InGlyphZone(item, x);
    item->hotPicture_ = InPictureZone(item, x);
    // Just one of the three marks is set: the glyph, the picture or the rest of the row.
    item->hot_ = !item->hotGlyph_ && !item->hotPicture_;
    hotItem_ = item;
  }
  const bool changed =
      hotItem_ != before ||
      (hotItem_ != nullptr && (hotItem_->hot_ != wasHot || hotItem_->hotPicture_ != wasHotPicture ||
                               hotItem_->hotGlyph_ != wasHotGlyph));
  if (changed) {
    Invalidate();
  }
}

void KImageTreeView::MouseUp(KMouseButton button, int shift, int x, int y) {
  (void)x;
  if (!Enabled() || updating_ || button != KMouseButton::Left) {
    return;
  }
  KImageTreeViewItem* item = ItemAt(y);
  // The release must hit the row that was pressed. With selectOnlyRootItems_ on, rows with
  // children react on any level and rows without them do not.
  if (item != nullptr && item->pressed_ && (!selectOnlyRootItems_ || item->HasChildren())) {
    item->pressed_ = false;
    // Everything the release needs of the row is taken now: the handlers
    // of the events below may free every row.
    const int id = item->ID();
    if (pressedOnGlyph_) {
      item->expanded_ = !item->expanded_;
      item = nullptr;
      if (OnChange) {
        OnChange(this);
      }
      if (OnClick) {
        OnClick(this);
      }
    } else if (pressedOnPicture_) {
      item = nullptr;
      if (OnImageClick) {
        OnImageClick(this, id);
      }
    } else {
      // Stays null when the click leaves the selection as it was by the rules below; OnChange and
      // OnClick are raised all the same.
      IdEvent* event = nullptr;
      const bool multi = enableMultiSelect_;
      // Shift adds the row only if it and all rows selected so far may be selected together; a
      // single one that may not blocks the addition.
      if (multi && (shift & KShiftState::Shift) != 0) {
        bool allMulti = true;
        for (const KImageTreeViewItem* row = FirstRootItem(); row != nullptr; row = NextItem(row)) {
          if (row->selected_ && !row->multiSelectable_) {
            allMulti = false;
          }
        }
        if (allMulti && item->multiSelectable_) {
          item->selected_ = true;
          event = &OnAddMultiSelect;
        }
      } else if (multi && (shift & KShiftState::Alt) != 0) {
        int selected = 0;
        for (const KImageTreeViewItem* row = FirstRootItem(); row != nullptr; row = NextItem(row)) {
          selected += row->selected_ ? 1 : 0;
        }
        // With exactly one row selected Alt does nothing, so this way cannot empty a selection.
        if (selected != 1) {
          item->selected_ = false;
          event = &OnRemoveMultiSelect;
        }
      } else {
        // A plain click leaves this row as the only selected one, and its event is raised even if
        // it was so before.
        for (KImageTreeViewItem* row = FirstRootItem(); row != nullptr; row = NextItem(row)) {
          row->selected_ = false;
        }
        item->selected_ = true;
        event = &OnSelectionChange;
      }
      item = nullptr;
      if (event != nullptr && *event) {
        // A copy: the handler may replace the event it runs in.
        const IdEvent handler = *event;
        handler(this, id);
      }
      if (OnChange) {
        OnChange(this);
      }
      if (OnClick) {
        OnClick(this);
      }
    }
    // Done after the events, as a fold or a handler may have changed the number of visible rows.
    UpdateScrollBar();
    Invalidate();
  }
  // Runs for releases outside the pressed row too, so no mark outlives the button. It starts from
  // the roots and so meets only rows that still exist.
  ClearPressed();
  Invalidate();
}

void KImageTreeView::DblClick() {
  swallowPress_ = true;
  // The zones still come from the last press that was taken, so a double click on the glyph or the
  // picture raises no OnDblClick.
  if (!pressedOnGlyph_ && !pressedOnPicture_ && OnDblClick) {
    OnDblClick(this);
  }
}

void KImageTreeView::KeyDown(int key, int shift) {
  if (OnKeyDown) {
    OnKeyDown(this, key, shift);
  }
}

void KImageTreeView::MouseLeave() {
  // Nothing is hot when the mouse was over no row, and then no repaint is needed.
  if (Enabled() && !updating_ && !roots_.empty() && hotItem_ != nullptr) {
    hotItem_->hot_ = false;
    hotItem_->hotPicture_ = false;
    hotItem_->hotGlyph_ = false;
    hotItem_ = nullptr;
    Invalidate();
  }
}

void KImageTreeView::resizeEvent(QResizeEvent* event) {
  KControl::resizeEvent(event);
  if (bar_ != nullptr) {
    UpdateScrollBar();
    // The width matters as well as the height: the pictures sit at the right edge and the captions
    // are cut before them.
    Invalidate();
  }
}

void KImageTreeView::ScrollBarChanged() {
  // The first visible row follows the position, so the rows have to be drawn anew before the event
  // goes on to the owner.
  Invalidate();
  if (OnScrollBarChange) {
    OnScrollBarChange(this);
  }
}
