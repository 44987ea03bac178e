#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/kcanvas.h"
#include "platform/kcontrol.h"
#include "ui/controls/kimagerows.h"

class KImageList;
class KScrollBar;

// One row of a KImageListBox: a picture of the image list (another one
// while the row is under the mouse or pressed), a caption and the caller's
// id; an expanded item shows its children under it.
struct KImageListBoxItem {
  int image = -1;
  int secondImage = -1;
  QString caption;
  int id = -1;
  bool expanded = false;
  std::vector<KImageListBoxItem> children;
};

// The owner-drawn list: rows with a picture and a caption, hover and press
// feedback, the selection in bold, a separator between rows and a scroll
// bar at the right edge that appears when the rows do not fit; its position
// is the first visible item. A click on a row's picture can report the
// item's id instead of selecting it.
class KImageListBox : public KImageRows {
 public:
  using ImageClickEvent = std::function<void(KControl* sender, int id)>;

  explicit KImageListBox(QObject* owner);
  ~KImageListBox() override;

  ImageClickEvent OnImageClick;

  bool AddItem(int image, int secondImage, int id, const QString& caption);
  void Clear();
  void EndUpdate();
  // Removes the selected item; false when nothing is selected.
  bool DeleteSelected();

  int GetCount() const { return static_cast<int>(items_.size()); }
  const KImageListBoxItem& Item(int index) const { return items_[static_cast<size_t>(index)]; }
  int GetItemID(int index) const;
  int GetSelectedID() const;
  QString GetSelectedCaption() const;
  void SelectByCaption(const QString& text);
  void SelectByID(int id);
  int GetTotalHeight() const;
  int GetPreferredWidth() const;
  // Ascending by caption, compared byte by byte (upper case first).
  void SortByCaption();

  int ItemIndex() const { return itemIndex_; }
  // Ignored out of range or for the current index; no scrolling, no event.
  void SetItemIndex(int index);
  int HoverIndex() const { return hoverIndex_; }
  int PressedIndex() const { return pressedIndex_; }

  const KImageList* Images() const { return images_; }
  void SetImages(const KImageList* images);
  int RowHeight() const { return rowHeight_; }
  int ImageWidth() const { return imageWidth_; }

  bool ImageClick() const { return imageClick_; }
  void SetImageClick(bool on) { imageClick_ = on; }
  void SetFontSelectedColor(std::uint32_t color) { SetColor(&fontSelectedColor_, color); }
  void SetOverFrameColors(std::uint32_t top, std::uint32_t bottom);
  void SetDrawOverFrame(bool on);

  static constexpr std::uint32_t SeparatorColor = 0x5C5C5C;

 protected:
  void Paint(KCanvas& canvas) override;
  void MouseDown(KMouseButton button, int shift, int x, int y) override;
  void MouseMove(int shift, int x, int y) override;
  void MouseUp(KMouseButton button, int shift, int x, int y) override;
  void MouseEnter() override {}
  void MouseLeave() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int ItemHeight(const KImageListBoxItem& item) const;
  int UsableWidth() const;
  // The first row of the walk: the scroll position, kept inside the list.
  int FirstRow() const;
  // The item under the point, -1 when none.
  int HitTest(int x, int y) const;
  void UpdateScrollRange();
  void DrawItem(KCanvas& canvas, int index, const KRect& row);
  int TextWidth(const QString& text) const;

  const KImageList* images_ = nullptr;
  std::vector<KImageListBoxItem> items_;
  int itemIndex_ = -1;
  int hoverIndex_ = -1;
  int pressedIndex_ = -1;
  int widestCaption_ = 0;
  std::uint32_t overFrameColor1_ = 0;
  std::uint32_t overFrameColor2_ = 0;
  bool drawOverFrame_ = false;
  bool imageClick_ = true;
  std::uint32_t fontSelectedColor_ = 0xAFAFAF;
  int rowHeight_ = 20;
  int imageWidth_ = 0;
};
