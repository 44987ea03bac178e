#pragma once

#include "ui/pages/kcreationkinds.h"
#include "ui/pages/kpropertypage.h"

// The permanent creation pages "Geometry", "Camera" and "Light": a
// row-flowing panel of picture buttons, each linked to a creation command of
// the window and captioned with the command's caption under its picture; a
// click runs the command, and the button follows its enabled state. The
// buttons are those of the page's family in KCreationKinds.
class KCreationButtonsPage : public KPropertyPage {
 public:
  using Kind = KCreationKinds::Family;

  KCreationButtonsPage(KPageHost& host, KPage* page, Kind kind);

  // The buttons in order; false (logged) when a command is unknown.
  bool Build() override;

 private:
  Kind kind_;
};

// The three pages as the page set makes them.
template <KCreationButtonsPage::Kind K>
class KCreationButtonsPageOf : public KCreationButtonsPage {
 public:
  KCreationButtonsPageOf(KPageHost& host, KPage* page) : KCreationButtonsPage(host, page, K) {}
};
