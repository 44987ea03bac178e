/*
 * Shows the selected item's caption on a bar made of three pictures and offers the items in a
 * pop-up list. The list box holds the items and the selection, so the item methods here pass
 * through to it and repaint the bar. A press and release on the bar opens the pop-up; a choice
 * comes back through ListChange, which closes it and raises OnChange.
 */
#include "ui/controls/kimagecombobox.h"

#include <algorithm>

#include "ui/controls/khintwindow.h"
#include "ui/controls/kimagelistbox.h"
#include "ui/controls/kpalette.h"
#include "ui/controls/kpictureset.h"

namespace {

// Left caps, middles and right ends with the arrow, each normal, hover,
// pressed, disabled.
KPictureSet& Parts() {
  static KPictureSet parts(
      {10140, 10141, 10142, 10143, 10144, 10145, 10146, 10147, 10148, 10149, 10150, 10151},
      KPictureSet::Fixed, 0xFF0C00);
  return parts;
}

// Paint adds the state to each of these, so a pressed bar uses entries 2, 6 and 10, the ids 10142,
// 10146 and 10150.
constexpr int LeftCap = 0;
constexpr int Middle = 4;
constexpr int RightEnd = 8;

}  // namespace

KImageComboBox::KImageComboBox(QObject* owner) : KControl(owner) {
  SetBounds(Left(), Top(), 100, 24);
  SetTabStop(true);
  // The combo box owns the pop-up, which therefore opens below the bar. The list sits inside the
  // pop-up, so a press on it does not count as one outside that closes it.
  popup_ = new KHintWindow(this);
  list_ = new KImageListBox(popup_);
  list_->SetBounds(1, 1, list_->Width(), popup_->Height() - 2);
  list_->SetAlign(KAlign::Client);
  list_->SetAnchors(KAlignment::AnchorLeft | KAlignment::AnchorTop | KAlignment::AnchorRight |
                    KAlignment::AnchorBottom);
  list_->OnChange = [this](KControl*) { ListChange(); };
  list_->SetDrawSeparator(false);
  list_->SetDrawPickFrame(true);
  list_->SetImageClick(false);
  Parts().Load();
  list_->SetBgdColor(0x383838);
  list_->SetBgdOverColor(0x2E2E2E);
  list_->SetFontOverColor(0x00CCFF);
  list_->SetFontPickColor(0x00CCFF);
  list_->SetDrawOverFrame(true);
  list_->SetOverFrameColors(0x4A4A4A, 0x191919);
}

KImageComboBox::~KImageComboBox() = default;

bool KImageComboBox::AddItem(int image, int secondImage, int id, const QString& caption) {
  const bool added = list_->AddItem(image, secondImage, id, caption);
  // Sized again with each item, since a new caption can widen the list and a new row makes it
  // taller, up to PopupMaxHeight.
  popup_->SetBounds(popup_->Left(), popup_->Top(), list_->GetPreferredWidth() + 30,
                    std::min(list_->GetTotalHeight() + 4, PopupMaxHeight));
  return added;
}

void KImageComboBox::Clear() {
  // The pop-up's size is left alone: MouseUp does not open an empty list, and the next AddItem
  // sizes it again.
  list_->Clear();
  Invalidate();
}

int KImageComboBox::ItemIndex() const { return list_->ItemIndex(); }

void KImageComboBox::SetItemIndex(int index) {
  if (index != list_->ItemIndex()) {
    list_->SetItemIndex(index);
    Invalidate();
  }
}

int KImageComboBox::ItemIndexID() const { return list_->GetSelectedID(); }

void KImageComboBox::SetItemIndexID(int id) {
  list_->SelectByID(id);
  Invalidate();
}

QString KImageComboBox::ItemCaption() const { return list_->GetSelectedCaption(); }

void KImageComboBox::SetItemCaption(const QString& text) {
  list_->SelectByCaption(text);
  Invalidate();
}

void KImageComboBox::SetImages(const KImageList* images) {
  images_ = images;
  list_->SetImages(images);
  Invalidate();
}

// These settings go to the list alone. Paint uses fixed colours for the bar, so the bar needs no
// repaint.
void KImageComboBox::SetBgdColor(std::uint32_t color) { list_->SetBgdColor(color); }
void KImageComboBox::SetBgdOverColor(std::uint32_t color) { list_->SetBgdOverColor(color); }
void KImageComboBox::SetFontOverColor(std::uint32_t color) { list_->SetFontOverColor(color); }
void KImageComboBox::SetFontPickColor(std::uint32_t color) { list_->SetFontPickColor(color); }
void KImageComboBox::SetDrawOverFrame(bool on) { list_->SetDrawOverFrame(on); }
void KImageComboBox::SetOverFrameColors(std::uint32_t top, std::uint32_t bottom) {
  list_->SetOverFrameColors(top, bottom);
}

void KImageComboBox::Paint(KCanvas& canvas) {
  canvas.SetBrushStyle(KCanvas::BrushStyle::Solid);
  canvas.SetBrushColor(KPalette::Background);
  canvas.FillRect(KRect{0, 0, Width(), Height()});
  if (list_->ItemIndex() < 0) {
    return;
  }
  const int state = !Enabled() ? 3 : Pressed() ? 2 : Hover() ? 1 : 0;
  const KPictureSet& parts = Parts();
  const int capWidth = parts.WidthOr(LeftCap + state, 8);
  const int capHeight = parts.HeightOr(LeftCap + state, 24);
  const int endWidth = parts.WidthOr(RightEnd + state, 57);
  canvas.Draw(0, 0, parts[LeftCap + state]);
  // The middle fills what the two ends leave: at a width of 100 with the fallback sizes 8 and 57,
  // it runs from x 8 to 43.
  canvas.StretchDraw(KRect{capWidth, 0, Width() - endWidth, capHeight}, parts[Middle + state]);
  canvas.Draw(Width() - endWidth, 0, parts[RightEnd + state]);
  canvas.SetFont(font());
  canvas.SetFontColor(0xAFAFAF);
  // A clear brush keeps the text from painting a box over the pictures.
  canvas.SetBrushStyle(KCanvas::BrushStyle::Clear);
  const QString caption = list_->GetSelectedCaption();
  const int top = (Height() - canvas.TextHeight(caption)) / 2;
  canvas.TextRect(KRect{8, top, 8 + Width() - 30, top + 24}, 8, top, caption);
}

KControl::CaptionPlace KImageComboBox::CaptionLayout() const {
  const QString caption = list_->ItemIndex() < 0 ? QString() : list_->GetSelectedCaption();
  if (caption.isEmpty()) {
    return {};
  }
  const int height = KCanvas::TextHeightIn(font());
  // Must follow Paint's caption placement. QRect takes a width where KRect takes a right edge, so
  // Width() - 30 here is the same room as Paint's 8 to 8 + Width() - 30.
  return {QRect(8, (Height() - height) / 2, KCanvas::TextWidthIn(font(), caption), height),
          QRect(8, 0, Width() - 30, Height())};
}

int KImageComboBox::WholeWidth() const {
  int widest = 0;
  for (int i = 0; i < list_->GetCount(); ++i) {
    widest = std::max(widest, KCanvas::TextWidthIn(font(), list_->Item(i).caption));
  }
  // The 30 matches what Paint withholds from the caption: a widest caption of 70 gives 100, which
  // leaves exactly 70 for the text. An empty list gives 30.
  return widest + 30;
}

void KImageComboBox::MouseDown(KMouseButton button, int, int, int) {
  if (button != KMouseButton::Left || !Enabled()) {
    return;
  }
  if (TabStop()) {
    setFocus(Qt::MouseFocusReason);
  }
  SetPressed(true);
  Invalidate();
}

// The release position is not looked at: a press on the bar released
// anywhere opens the pop-up.
void KImageComboBox::MouseUp(KMouseButton button, int, int, int) {
  if (button != KMouseButton::Left || !Enabled()) {
    return;
  }
  if (Pressed()) {
    if (list_->GetCount() > 0 && !popup_->isVisible()) {
      popup_->ShowBelowParent();
    }
    SetPressed(false);
  }
  Invalidate();
}

void KImageComboBox::MouseLeave() {
  if (Enabled()) {
    // MouseUp opens the pop-up only while Pressed still holds, so a release that comes after this
    // does nothing but repaint.
    SetPressed(false);
  }
  KControl::MouseLeave();
}

void KImageComboBox::ListChange() {
  // Closed before OnChange, so the handler runs with the pop-up gone and its hold on the keyboard
  // focus ended.
  popup_->HideWindow();
  if (OnChange) {
    OnChange(this);
  }
  Invalidate();
}
