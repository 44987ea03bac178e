/*
 * Keeps pages and their tabs in two parallel lists, where one index selects both. Adding a page or
 * clicking a tab leads to UpdatePages, which shows the active page and puts its tab down.
 * ArrangeButtons sets the header height from the tabs, and Resize places the pages below it, so
 * the tabs must be arranged first.
 */
#include "ui/controls/kroundpagecontainer.h"

#include "ui/controls/kpage.h"
#include "ui/controls/kroundpagecontainerbutton.h"

namespace {

constexpr std::uint32_t FormColor = 0x5D6363;
constexpr std::uint32_t Body = 0x454545;
constexpr std::uint32_t Band = 0x141414;

}  // namespace

KRoundPageContainer::KRoundPageContainer(QObject* owner) : KPageButtonContainer(owner) {
  SetTabStop(true);
  SetAlign(KAlign::Client);
}

// The tabs go with the container, which owns them; the pages are left to
// their owner.
KRoundPageContainer::~KRoundPageContainer() = default;

bool KRoundPageContainer::AddPage(KPage* page, bool showButton) {
  AppendPage(page, showButton);
  UpdatePages();
  ArrangeButtons();
  return true;
}

void KRoundPageContainer::ButtonClick(KControl* sender) {
  auto* button = dynamic_cast<KRoundPageContainerButton*>(sender);
  if (button == nullptr) {
    return;
  }
  // The tag serves as the tab's index into the page list.
  activeIndex_ = button->Tag();
  UpdatePages();
}

void KRoundPageContainer::UpdatePages() {
  for (int i = 0; i < static_cast<int>(pages_.size()); ++i) {
    pages_[i]->setVisible(i == activeIndex_);
    buttons_[i]->SetDown(i == activeIndex_);
  }
}

void KRoundPageContainer::ArrangeButtons() {
  // Tabs 170 pixels wide land at x = 10, 180 and 350. A hidden tab still takes up its width, but
  // only visible ones set the header height, the last of them deciding.
  int x = 10;
  for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) {
    KRoundPageContainerButton* button = buttons_[i];
    button->SetCaption(pages_[i]->Title());
    button->SetLeft(x);
    x += button->Width();
    if (!button->isHidden()) {
      headerHeight_ = button->Height();
    }
  }
  Resize();
  Invalidate();
}

void KRoundPageContainer::Resize() {
  for (KPage* page : pages_) {
    page->SetAlign(KAlign::None);
    // With a width of 400, a height of 300 and a header of 32, a page gets x 8, y 33, width 384
    // and height 266, so it ends one pixel above the bottom.
    page->SetBounds(8, headerHeight_ + 1, Width() - 16, Height() - headerHeight_ - 2);
  }
}

void KRoundPageContainer::Paint(KCanvas& canvas) {
  const int w = Width();
  const int h = headerHeight_;
  const int height = Height();
  canvas.SetBrushColor(FormColor);
  canvas.FillRect(KRect{0, 0, w, h});
  // Painted before the rounded body, so that the form's colour shows outside its corners.
  canvas.FillRect(KRect{0, h, w, height});
  canvas.SetBrushColor(Body);
  canvas.SetPenColor(0x2F2F2F);
  canvas.RoundRect(KRect{0, h, w, height}, 24, 24);
  canvas.SetBrushColor(Band);
  canvas.SetPenColor(Band);
  canvas.RoundRect(KRect{1, h + 1, w - 1, h + 40}, 24, 24);
  // Only the band's top 25 pixels stay dark, with rounded upper corners.
  canvas.SetBrushColor(Body);
  canvas.FillRect(KRect{1, h + 25, w - 1, h + 40});
}
