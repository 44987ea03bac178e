#pragma once

#include "ui/controls/kcheckcontrol.h"

// The dark radio button. The radio buttons its parent owns form one group:
// checking one, by a click or in code, unchecks the others (firing nothing
// for them). A click on an unchecked button checks it and fires OnClick;
// on a checked one it does nothing.
class KRadioButton : public KCheckControl {
 public:
  explicit KRadioButton(QObject* owner);
  void SetChecked(bool checked) override;

 protected:
  void Act() override;

 private:
  void UncheckSiblings();
};
