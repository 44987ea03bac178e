#pragma once

#include <QString>
#include <cstdint>

#include "platform/kcanvas.h"
#include "platform/kcontrol.h"

class KHintWindow;
class KImageList;
class KImageListBox;

// The drop-down chooser: a bar showing the selected item's caption between
// its end pictures that opens, on a click, a pop-up holding a
// KImageListBox with all items. Choosing an item closes the pop-up and
// raises OnChange; a pop-up closed without a choice raises nothing. The
// items and the selection live in the list.
class KImageComboBox : public KControl {
 public:
  explicit KImageComboBox(QObject* owner);
  ~KImageComboBox() override;

  bool AddItem(int image, int secondImage, int id, const QString& caption);
  void Clear();
  void SelectByID(int id) { SetItemIndexID(id); }

  int ItemIndex() const;
  void SetItemIndex(int index);
  int ItemIndexID() const;
  void SetItemIndexID(int id);
  QString ItemCaption() const;
  void SetItemCaption(const QString& text);
  // The chosen item's caption, left in the bar; its room ends before the
  // arrow.
  CaptionPlace CaptionLayout() const override;
  // The narrowest width that shows every item's caption whole in the bar.
  int WholeWidth() const;

  const KImageList* Images() const { return images_; }
  void SetImages(const KImageList* images);

  void SetBgdColor(std::uint32_t color);
  void SetBgdOverColor(std::uint32_t color);
  void SetFontOverColor(std::uint32_t color);
  void SetFontPickColor(std::uint32_t color);
  void SetDrawOverFrame(bool on);
  void SetOverFrameColors(std::uint32_t top, std::uint32_t bottom);

  KHintWindow* Popup() const { return popup_; }
  KImageListBox* List() const { return list_; }

  static constexpr int PopupMaxHeight = 200;

 protected:
  void Paint(KCanvas& canvas) override;
  void MouseDown(KMouseButton button, int shift, int x, int y) override;
  void MouseUp(KMouseButton button, int shift, int x, int y) override;
  void MouseLeave() override;

 private:
  void ListChange();

  const KImageList* images_ = nullptr;
  KHintWindow* popup_ = nullptr;
  KImageListBox* list_ = nullptr;
};
