/*
 * Adds the toggle to the shared check control: Act flips the mark through SetChecked, which
 * repaints only on a real change, and then fires OnClick itself.
 */
#include "ui/controls/kcheckbox.h"

#include "ui/controls/kpictureset.h"

namespace {

KPictureSet& Marks() {
  static KPictureSet marks({10010, 10011, 10012, 10013, 10014, 10015, 10016, 10017},
                           KPictureSet::BottomLeft);
  return marks;
}

}  // namespace

KCheckBox::KCheckBox(QObject* owner) : KCheckControl(owner, Marks()) {}

void KCheckBox::SetChecked(bool checked) {
  if (checked != Checked()) {
    StoreChecked(checked);
    Invalidate();
  }
}

void KCheckBox::Act() {
  SetChecked(!Checked());
  if (OnClick) {
    OnClick(this);
  }
}
