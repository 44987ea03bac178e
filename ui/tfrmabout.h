#pragma once

#include <QDialog>

class KButton;
class KLabel;

// The About box: the program's name and version, closed with its button or
// Esc.
class TfrmAbout : public QDialog {
 public:
  explicit TfrmAbout(QWidget* parent = nullptr);

  KLabel* lblTitle = nullptr;
  KLabel* lblVersion = nullptr;
  KButton* btnClose = nullptr;
};
