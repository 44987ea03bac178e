#pragma once

#include "ui/pages/kpropertypage.h"

// The stand-in of a page whose controls are not built yet: an empty page
// that shows and refreshes nothing.
class KPlaceholderPage : public KPropertyPage {
 public:
  using KPropertyPage::KPropertyPage;
  bool Build() override { return true; }
};
