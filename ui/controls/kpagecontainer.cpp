/*
 * Keeps one page visible under a row of header buttons. Adding a page, choosing one or clicking a
 * button changes the indices or the buttons and then calls UpdatePages, which shows and hides
 * pages and buttons and hands over to ArrangeButtons. That places the visible buttons, takes the
 * header height from them and re-lays the pages through Resize. Paint only reads the header height
 * and marker position left there.
 */
#include "ui/controls/kpagecontainer.h"

#include "ui/controls/kpage.h"
#include "ui/controls/kpagecontainerbutton.h"
#include "ui/controls/kpictureset.h"

namespace {

constexpr std::uint32_t Dark = 0x141414;
constexpr int MarkerWidth = 6;  // when the picture is missing

}  // namespace

// One picture set serves every container; it is made at the first call.
KPictureSet& KPageContainer::Parts() {
  static KPictureSet parts({10152}, KPictureSet::Fixed, 0xFF00F0);
  return parts;
}

KPageContainer::KPageContainer(QObject* owner) : KPageButtonContainer(owner) {
  SetAlign(KAlign::Client);
  Parts().Load();
}

// The buttons go with the container, which owns them; the pages are left
// to their owner.
KPageContainer::~KPageContainer() = default;

bool KPageContainer::AddPage(KPage* page, bool showButton) {
  // The permanent flag must be set before UpdatePages, which reads it to decide which buttons to
  // hide.
  AppendPage(page, showButton)->SetPermanent(showButton);
  UpdatePages();
  ArrangeButtons();
  return true;
}

// With pages A, B, C, SetActivePage(C, A) gives shown index 2 and down index 0. A page that is not
// registered leaves its index unchanged.
void KPageContainer::SetActivePage(KPage* page, KPage* buttonPage) {
  for (int i = 0; i < static_cast<int>(pages_.size()); ++i) {
    if (pages_[i] == page) {
      activeIndex_ = i;
      if (buttonPage == nullptr) {
        downIndex_ = i;
      }
    }
    if (buttonPage != nullptr && pages_[i] == buttonPage) {
      downIndex_ = i;
    }
  }
  UpdatePages();
}

void KPageContainer::ShowPageButton(KPage* page) {
  for (int i = 0; i < static_cast<int>(pages_.size()); ++i) {
    if (pages_[i] == page) {
      buttons_[i]->show();
    } else if (!buttons_[i]->Permanent()) {
      buttons_[i]->hide();
    }
  }
  UpdatePages();
}

void KPageContainer::RestoreActivePage() {
  activeIndex_ = downIndex_;
  UpdatePages();
}

void KPageContainer::HideTemporaryPages() {
  // Every temporary button goes, the down one too: a button left standing
  // would name a page of an object that is gone.
  for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) {
    if (!buttons_[i]->Permanent()) {
      buttons_[i]->hide();
      // Both indices go back to 0 before UpdatePages runs, as it shows the button at the down
      // index again.
      activeIndex_ = 0;
      downIndex_ = 0;
    }
  }
  UpdatePages();
}

KPage* KPageContainer::GetActivePage() const {
  return activeIndex_ >= 0 && activeIndex_ < static_cast<int>(pages_.size()) ? pages_[activeIndex_]
                                                                             : nullptr;
}

bool KPageContainer::IsActivePage(const KPage* page) const {
  return page != nullptr && GetActivePage() == page;
}

void KPageContainer::ButtonClick(KControl* sender) {
  auto* button = dynamic_cast<KPageContainerButton*>(sender);
  if (button == nullptr) {
    return;
  }
  activeIndex_ = button->Tag();
  downIndex_ = button->Tag();
  UpdatePages();
}

// Two passes are needed: whether the down button is temporary must be known before the others are
// hidden, including those in front of it.
void KPageContainer::UpdatePages() {
  const int count = static_cast<int>(pages_.size());
  bool downTemporary = false;
  for (int i = 0; i < count; ++i) {
    if (i == activeIndex_) {
      pages_[i]->show();
    }
    if (i == downIndex_) {
      buttons_[i]->show();
      buttons_[i]->SetDown(true);
      downTemporary = !buttons_[i]->Permanent();
    }
  }
  for (int i = 0; i < count; ++i) {
    if (i != activeIndex_) {
      pages_[i]->hide();
    }
    if (i != downIndex_) {
      buttons_[i]->SetDown(false);
      if (downTemporary && !buttons_[i]->Permanent()) {
        buttons_[i]->hide();
      }
    }
  }
  ArrangeButtons();
}

void KPageContainer::ArrangeButtons() {
  int x = 10;
  markerShown_ = false;
  for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) {
    KPageContainerButton* button = buttons_[i];
    // The explicit hidden flag is tested, so buttons are placed even before the container is on
    // screen.
    if (button->isHidden()) {
      continue;  // hidden buttons take no room
    }
    if (!button->Permanent()) {
      markerShown_ = true;
      markerX_ = x;
      // A permanent button 90 wide at x = 10 puts the marker at 100 and, with a 6-pixel marker,
      // the temporary button at 106.
      x += Parts().WidthOr(0, MarkerWidth);
    }
    // The caption resizes the button, so its width is read afterwards.
    button->SetCaption(pages_[i]->Title());
    button->SetLeft(x);
    x += button->Width();
    // The extra row holds the line Paint draws at h - 1.
    headerHeight_ = button->Height() + 1;
  }
  Resize();
  Invalidate();
}

void KPageContainer::Resize() {
  for (KPage* page : pages_) {
    page->SetAlign(KAlign::Bottom);
    page->SetBounds(page->Left(), headerHeight_, page->Width(), Height() - headerHeight_);
  }
}

void KPageContainer::Paint(KCanvas& canvas) {
  const int w = Width();
  const int h = headerHeight_;
  canvas.SetBrushColor(Dark);
  if (h > 0) {
    canvas.FillRect(KRect{0, 0, w, h});
    if (markerShown_) {
      canvas.Draw(markerX_, 4, Parts()[0]);
    }
    canvas.FillRect(KRect{0, h, w, Height()});
    canvas.SetPenColor(0x000000);
    canvas.MoveTo(0, h - 1);
    canvas.LineTo(w, h - 1);
  } else {
    canvas.FillRect(KRect{0, 0, w, Height()});
  }
}
