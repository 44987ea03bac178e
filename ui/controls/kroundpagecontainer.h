#pragma once

#include <vector>

#include "platform/kcanvas.h"
#include "platform/kcontrol.h"
#include "ui/controls/kpagebuttoncontainer.h"
#include "ui/controls/kroundpagecontainerbutton.h"

class KPage;

// The outer frame of the page area: a row of rounded tabs on the form's
// colour over a rounded dark body in which the active page sits 8 pixels
// in from the sides. One index is the whole state: the page shown, whose
// tab is down; it changes only by a click on a tab.
class KRoundPageContainer : public KPageButtonContainer<KRoundPageContainerButton> {
 public:
  explicit KRoundPageContainer(QObject* owner);
  ~KRoundPageContainer() override;

  // Registers the page (the page's constructor does) and makes its tab.
  virtual bool AddPage(KPage* page, bool showButton);

  int ActiveIndex() const { return activeIndex_; }

  // Places every tab from x = 10, hidden ones too, each with its page's
  // title; the visible ones set the header's height. Then re-lays the pages.
  void ArrangeButtons();

 protected:
  void Paint(KCanvas& canvas) override;

 private:
  void UpdatePages();
  void Resize() override;
  void ButtonClick(KControl* sender) override;
};
