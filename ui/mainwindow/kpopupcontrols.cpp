#include "ui/mainwindow/kpopupcontrols.h"

#include <algorithm>

#include "platform/kcanvas.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/klabel.h"
#include "ui/controls/kradiobutton.h"

KInnerEdit* KPopupControls::Edit(QWidget* parent, int left, int top, int width) {
  auto* edit = new KInnerEdit(parent);
  edit->setGeometry(left, top, width, 16);
  edit->SetColors(0x00C0FF, 0x2F2F2F);
  QFont font = edit->font();
  font.setBold(true);
  edit->setFont(font);
  return edit;
}

KGroupBox* KPopupControls::Group(QObject* owner, const char* caption, int left, int top, int width,
                                 int height) {
  auto* group = new KGroupBox(owner);
  group->SetCaption(caption);
  group->SetCanExpand(false);
  group->SetTabStop(false);
  group->SetBounds(left, top, width, height);
  return group;
}

KLabel* KPopupControls::Label(QObject* owner, const char* caption, int left, int top) {
  auto* label = new KLabel(owner);
  label->SetCaption(caption);
  label->SetBounds(left, top, 70, 16);
  return label;
}

int KPopupControls::FitLabel(KLabel* label) {
  const int width =
      std::max(label->Width(), KCanvas::TextWidthIn(label->font(), label->Caption()) + 2);
  label->SetBounds(label->Left(), label->Top(), width, label->Height());
  return width;
}

KRadioButton* KPopupControls::Radio(QObject* owner, const char* caption, int left, int top,
                                    int width, bool checked) {
  auto* radio = new KRadioButton(owner);
  radio->SetCaption(caption);
  radio->SetBounds(left, top, width, radio->Height());
  radio->SetChecked(checked);
  return radio;
}
