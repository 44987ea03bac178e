#include "ui/tfrmabout.h"

#include "core/kversion.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/klabel.h"
#include "ui/controls/kpalette.h"

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent) {
  setWindowTitle("About");
  setFixedSize(320, 150);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(0x45, 0x45, 0x45));
  setPalette(palette);
  setAutoFillBackground(true);
  lblTitle = new KLabel(this);
  lblTitle->SetCaption("Ombrisk 3D");
  lblTitle->SetBounds(10, 20, 300, 20);
  lblVersion = new KLabel(this);
  lblVersion->SetCaption(QString("Version ") + OMBRISK_VERSION_STRING);
  lblVersion->SetBounds(10, 50, 300, 20);
  btnClose = new KButton(this);
  btnClose->SetCaption("Close");
  btnClose->SetBounds((320 - btnClose->Width()) / 2, 105, btnClose->Width(), btnClose->Height());
  btnClose->OnClick = [this](KControl*) { accept(); };
}
