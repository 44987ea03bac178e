#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/kbitmap.h"
#include "platform/kcanvas.h"
#include "platform/kcontrol.h"
#include "ui/controls/kimagerows.h"

class KImageList;
class KImageTreeView;
class KScrollBar;

// One row of a KImageTreeView. The view creates, owns and deletes its rows;
// each row owns its children. The row's id is the owner's key for it.
//
// Ids are ints with -1 for none, while the scene's ids are unsigned. The
// scene hands out every kind of id inside its own range, and the last range
// (the materials') ends at 0xE00000 (KSceneObjects::IdRangeEnd), so every scene id
// is a positive int and stays clear of -1 and of the timeline's track row
// ids 0x0FFFFFFC to 0x0FFFFFFF.
class KImageTreeViewItem {
 public:
  KImageTreeViewItem(KImageTreeViewItem* parent, KImageTreeView* view)
      : parent_(parent), view_(view) {}
  KImageTreeViewItem(const KImageTreeViewItem&) = delete;
  KImageTreeViewItem& operator=(const KImageTreeViewItem&) = delete;

  // The following row of the same list; null for the last.
  KImageTreeViewItem* Next() const { return next_; }
  // Null for a root row.
  KImageTreeViewItem* Parent() const { return parent_; }
  KImageTreeView* View() const { return view_; }
  KImageTreeViewItem* FirstChild() const {
    return children_.empty() ? nullptr : children_.front().get();
  }
  bool HasChildren() const { return !children_.empty(); }
  int ChildCount() const { return static_cast<int>(children_.size()); }
  // Children and all their descendants.
  int CountDescendants() const;

  // Index into the view's Images, -1 for none; the hot image shows while the
  // picture is hot or the row is pressed.
  int Image() const { return image_; }
  int HotImage() const { return hotImage_; }
  const QString& Caption() const { return caption_; }
  int ID() const { return id_; }
  bool MultiSelectable() const { return multiSelectable_; }

  bool Expanded() const { return expanded_; }
  void SetExpanded(bool expanded) { expanded_ = expanded; }
  bool Selected() const { return selected_; }
  void SetSelected(bool selected) { selected_ = selected; }

  // The mouse is over the row (off the glyph and the picture), over its
  // picture, over its expand/collapse glyph; the left button went down on
  // it.
  bool Hot() const { return hot_; }
  bool HotPicture() const { return hotPicture_; }
  bool HotGlyph() const { return hotGlyph_; }
  bool Pressed() const { return pressed_; }

 private:
  friend class KImageTreeView;

  KImageTreeViewItem* next_ = nullptr;
  KImageTreeViewItem* parent_;
  KImageTreeView* view_;
  std::vector<std::unique_ptr<KImageTreeViewItem>> children_;
  int image_ = -1;
  int hotImage_ = -1;
  QString caption_;
  int id_ = -1;
  bool expanded_ = true;
  bool hot_ = false;
  bool hotPicture_ = false;
  bool hotGlyph_ = false;
  bool pressed_ = false;
  bool selected_ = false;
  bool multiSelectable_ = false;
};

// The owner-drawn tree list: equally high rows (the height of the image
// list) with a caption, an indentation and an expand/collapse glyph for the
// rows that have children, and a picture at the right edge. Every event
// reports ids. The user expands and collapses rows with the glyph, selects
// a row with a click, adds to a multi-selection with Shift and removes
// from it with Alt, clicks a row's picture as an action of its own and
// double-clicks a row. A vertical scroll bar at the right edge appears when
// the rows do not fit; its position is the index of the top row among the
// shown rows.
//
// The handlers of the events may clear and refill the whole tree (the
// object list rebuilds it on every selection): a release takes what it
// needs before it raises an event and afterwards works only on the rows
// that exist then.
class KImageTreeView : public KImageRows {
 public:
  using IdEvent = std::function<void(KControl* sender, int id)>;

  explicit KImageTreeView(QObject* owner);
  ~KImageTreeView() override;

  // Raised after the scroll position changed; OnChange after a release
  // toggled a row or went through the selection rules (changed or not);
  // OnClick with OnChange; OnDblClick on a double click off the glyph and
  // the picture.
  KNotifyEvent OnScrollBarChange;
  // A key pressed while the tree has the focus: Qt's key and the shift
  // state.
  std::function<void(KControl* sender, int key, int shift)> OnKeyDown;
  IdEvent OnImageClick;
  IdEvent OnSelectionChange;
  IdEvent OnAddMultiSelect;
  IdEvent OnRemoveMultiSelect;

  // A new root row (or a child of the parent; null for a null parent),
  // expanded as AutoExpand says. Outside an update, adding a root row
  // scrolls to the end.
  KImageTreeViewItem* AddItem(int image, int hotImage, const QString& caption, bool selected,
                              int id, bool multiSelectable);
  KImageTreeViewItem* AddChildItem(KImageTreeViewItem* parent, int image, int hotImage,
                                   const QString& caption, bool selected, int id,
                                   bool multiSelectable);
  void Clear();
  // Not counted: one EndUpdate ends any number of BeginUpdate calls. While
  // updating, the scroll bar, the painting of rows, the scrolling on add
  // and the mouse rest.
  void EndUpdate();

  // Selects exactly the rows of the id (the ids), expands their ancestors
  // and scrolls the first selected row to the top unless it is fully shown.
  // An id no row has clears the selection.
  void SelectID(int id);
  void SelectIDs(const std::vector<int>& ids);
  // The ids of the expanded rows that have children, in walk order.
  void GetExpandedIDs(std::vector<int>& ids) const;

  // The walks: the first root row; the top row at the scroll position; the
  // next row shown (into the children of an expanded row only); the next
  // row of all (into every row's children).
  KImageTreeViewItem* FirstRootItem() const;
  KImageTreeViewItem* FirstVisibleItem() const;
  static KImageTreeViewItem* NextVisibleItem(const KImageTreeViewItem* item);
  static KImageTreeViewItem* NextItem(const KImageTreeViewItem* item);
  // The number of ancestors: 0 for a root row.
  static int GetLevel(const KImageTreeViewItem* item);
  // The shown row whose band holds y, null for none.
  KImageTreeViewItem* ItemAt(int y) const;

  // The range follows the shown rows: the number of rows that end below
  // the control; hidden, at 0, when they all fit.
  void UpdateScrollBar();
  // Scrolls the first selected shown row to the top unless it is fully in
  // view.
  void ScrollToSelected();

  const KImageList* Images() const { return images_; }
  // The height of a row: the pictures' (0 without pictures, when no row
  // shows).
  int RowHeight() const;
  void SetImages(const KImageList* images);
  // Releases act only on rows that have children.
  bool SelectOnlyRootItems() const { return selectOnlyRootItems_; }
  void SetSelectOnlyRootItems(bool on) { selectOnlyRootItems_ = on; }
  // Shift and Alt clicks change a multi-selection.
  bool EnableMultiSelect() const { return enableMultiSelect_; }
  void SetEnableMultiSelect(bool on) { enableMultiSelect_ = on; }
  // The expanded state every new row gets.
  bool AutoExpand() const { return autoExpand_; }
  void SetAutoExpand(bool on) { autoExpand_ = on; }

  static constexpr std::uint32_t SelectedFontColor = 0x00C0FF;
  // Text is cut this far before its limit when it does not fit.
  static constexpr int EllipsisMargin = 10;

 protected:
  void Paint(KCanvas& canvas) override;
  void MouseDown(KMouseButton button, int shift, int x, int y) override;
  void MouseMove(int shift, int x, int y) override;
  void MouseUp(KMouseButton button, int shift, int x, int y) override;
  void DblClick() override;
  void KeyDown(int key, int shift) override;
  void MouseEnter() override {}
  void MouseLeave() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  KImageTreeViewItem* Append(std::vector<std::unique_ptr<KImageTreeViewItem>>& list,
                             KImageTreeViewItem* parent, int image, int hotImage,
                             const QString& caption, bool selected, int id, bool multiSelectable);
  int BarWidth() const;
  static int Indent(const KImageTreeViewItem* item);
  int GlyphWidth() const;
  bool InGlyphZone(const KImageTreeViewItem* item, int x) const;
  bool InPictureZone(const KImageTreeViewItem* item, int x) const;
  void DrawItem(KCanvas& canvas, const KImageTreeViewItem* item, const KRect& row);
  void Tile(KCanvas& canvas, const KBitmap& bitmap, const KRect& row);
  void ClearPressed();
  void ScrollBarChanged();

  KBitmap rootTile_;
  KBitmap groupTile_;
  KBitmap childTile_;
  KBitmap childMark_;
  KBitmap collapsedGlyph_;
  KBitmap collapsedHotGlyph_;
  KBitmap expandedGlyph_;
  KBitmap expandedHotGlyph_;
  const KImageList* images_ = nullptr;
  std::vector<std::unique_ptr<KImageTreeViewItem>> roots_;
  // The row that carries the hot flags, null for none.
  KImageTreeViewItem* hotItem_ = nullptr;
  bool autoExpand_ = true;
  bool pressedOnGlyph_ = false;
  bool pressedOnPicture_ = false;
  bool selectOnlyRootItems_ = false;
  bool enableMultiSelect_ = false;
  // Set by a double click: the press that follows it is ignored.
  bool swallowPress_ = false;
};
