#pragma once

#include <vector>

#include "platform/kcanvas.h"
#include "platform/kcontrol.h"
#include "ui/controls/kpagebuttoncontainer.h"
#include "ui/controls/kpagecontainerbutton.h"

class KPage;
class KPictureSet;

// The notebook of the side pages: a header row of text buttons, one per
// page, over the body that shows one page. A page registered as permanent
// always shows its button; a temporary page's button shows only while the
// page is in use, behind a dotted marker, and while a temporary page's
// button is down the other temporary buttons are hidden.
//
// The state is two indices: the page shown and the page whose button is
// down. They differ only after SetActivePage with a button page (a page
// shown while another page's button stays down); RestoreActivePage or a
// click on a button makes them equal again.
class KPageContainer : public KPageButtonContainer<KPageContainerButton> {
 public:
  explicit KPageContainer(QObject* owner);
  ~KPageContainer() override;

  // Registers the page (the page's constructor does) and makes its button.
  virtual bool AddPage(KPage* page, bool showButton);
  // Shows the page; its button goes down, or the button page's when one is
  // given.
  virtual void SetActivePage(KPage* page, KPage* buttonPage = nullptr);
  // Shows the page's button and hides the other temporary ones.
  virtual void ShowPageButton(KPage* page);
  // Shows the page of the down button again.
  virtual void RestoreActivePage();
  // Hides every temporary button but the down one; the first page becomes
  // the shown and down one.
  void HideTemporaryPages();

  KPage* GetActivePage() const;
  bool IsActivePage(const KPage* page) const;
  int ActivePageIndex() const { return activeIndex_; }
  int DownButtonIndex() const { return downIndex_; }
  bool MarkerShown() const { return markerShown_; }
  int MarkerX() const { return markerX_; }

  // Places the visible buttons from x = 10, each with its page's title,
  // the temporary ones behind the marker, then re-lays the pages.
  void ArrangeButtons();

  // The temporary buttons' marker.
  static KPictureSet& Parts();

 protected:
  void Paint(KCanvas& canvas) override;

 private:
  void UpdatePages();
  void Resize() override;
  void ButtonClick(KControl* sender) override;

  int downIndex_ = 0;
  bool markerShown_ = false;
  int markerX_ = 0;
};
