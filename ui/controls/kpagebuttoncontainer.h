#pragma once

#include <vector>

#include "platform/kcontrol.h"
#include "ui/controls/kpage.h"

class QResizeEvent;

// What the page containers have in common: the pages in the order they
// were registered, one header button per page (its caption the page's
// title, its tag the page's index), the header's height and the index of
// the page shown. A derived container lays the pages out below the header
// and decides what a click on a button does.
template <class Button>
class KPageButtonContainer : public KControl {
 public:
  explicit KPageButtonContainer(QObject* owner) : KControl(owner) {}

  int HeaderHeight() const { return headerHeight_; }
  const std::vector<KPage*>& Pages() const { return pages_; }
  const std::vector<Button*>& Buttons() const { return buttons_; }

 protected:
  // Makes the page's button, shown or not, and adds both to the lists.
  Button* AppendPage(KPage* page, bool showButton) {
    auto* button = new Button(this);
    button->SetCaption(page->Title());
    button->SetTag(static_cast<int>(buttons_.size()));
    button->OnClick = [this](KControl* sender) { ButtonClick(sender); };
    button->setVisible(showButton);
    buttons_.push_back(button);
    pages_.push_back(page);
    return button;
  }
  virtual void ButtonClick(KControl* sender) = 0;
  // Lays the pages out below the header.
  virtual void Resize() = 0;
  void resizeEvent(QResizeEvent* event) override {
    KControl::resizeEvent(event);
    Resize();
  }

  std::vector<KPage*> pages_;
  std::vector<Button*> buttons_;
  int activeIndex_ = 0;
  int headerHeight_ = 0;
};
