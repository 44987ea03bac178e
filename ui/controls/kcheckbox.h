#pragma once

#include "ui/controls/kcheckcontrol.h"

// The dark check box: a click or Space turns it over and fires OnClick.
class KCheckBox : public KCheckControl {
 public:
  explicit KCheckBox(QObject* owner);
  void SetChecked(bool checked) override;

 protected:
  void Act() override;
};
