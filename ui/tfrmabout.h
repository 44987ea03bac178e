#pragma once

#include <QString>

#include "ui/kmodalform.h"

class KButton;
class KLabel;
class KMemo;
class QKeyEvent;

// The About box: the program's version, the maker's notice, a link to the
// maker's web site that opens in the user's browser, and the notices of the
// libraries the program includes. Made once beside the main window and
// shown again at every About.
class TfrmAbout : public KModalForm {
 public:
  // programFile: the executable whose version the box shows; the running
  // program when empty.
  explicit TfrmAbout(QWidget* owner = nullptr, const QString& programFile = QString());

  static constexpr const char* WebSite = "www.ombrisk3d.com";

  KLabel* lblAbout = nullptr;
  KLabel* lblMakerNotice = nullptr;
  KLabel* lblWWW = nullptr;
  KMemo* memInfo = nullptr;
  KButton* btnClose = nullptr;

  void lblWWWMouseEnter();
  void lblWWWMouseLeave();
  void lblWWWClick();

 protected:
  bool FormKeyPress(QKeyEvent& event) override;

 private:
  void FormCreate(const QString& programFile);
};
