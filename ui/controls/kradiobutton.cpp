/*
 * Adds the group rule to a check control: a click goes through Act to SetChecked, which stores the
 * state and clears the siblings before OnClick runs, so a handler already sees the new selection.
 */
#include "ui/controls/kradiobutton.h"

#include "ui/controls/kpictureset.h"

namespace {

// A checked button looks the same hovered and pressed.
KPictureSet& Marks() {
  static KPictureSet marks({21077, 21077, 21077, 21080, 21081, 21082, 21083, 21084},
                           KPictureSet::BottomLeft);
  return marks;
}

}  // namespace

KRadioButton::KRadioButton(QObject* owner) : KCheckControl(owner, Marks()) {}

void KRadioButton::SetChecked(bool checked) {
  if (checked != Checked()) {
    StoreChecked(checked);
    UncheckSiblings();
    Invalidate();
  }
}

void KRadioButton::UncheckSiblings() {
  if (parentWidget() == nullptr) {
    return;
  }
  for (KControl* control : KControl::Components(parentWidget())) {
    auto* radio = dynamic_cast<KRadioButton*>(control);
    if (radio != nullptr && radio != this && radio->Checked()) {
      // Stored directly, because SetChecked on the sibling would run its own UncheckSiblings and
      // clear this button again.
      radio->StoreChecked(false);
      radio->Invalidate();
    }
  }
}

void KRadioButton::Act() {
  if (Checked()) {
    return;
  }
  SetChecked(true);
  if (OnClick) {
    OnClick(this);
  }
}
