#pragma once

#include <span>

#include "ui/pages/kpropertypage.h"

// The permanent creation pages "Geometry", "Camera" and "Light": a
// row-flowing panel of picture buttons, each linked to a creation command of
// the window and captioned with the command's caption under its picture; a
// click runs the command, and the button follows its enabled state.
class KCreationButtonsPage : public KPropertyPage {
 public:
  enum class Kind { Geometry, Camera, Light };
  struct Button {
    const char* action;
    int firstImage;  // the normal picture; hover and pressed follow it
  };

  KCreationButtonsPage(KPageHost& host, KPage* page, Kind kind);

  static std::span<const Button> Buttons(Kind kind);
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
