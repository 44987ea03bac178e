#pragma once

#include "ui/pages/kpropertypage.h"

class KGroupBox;

// The page of a selected free, target or photo target camera: name,
// visibility, field of view and, for the targeted kinds, the three blocks
// of mouse input the published movie follows (rotation about X and Y and
// the zoom: a switch, a range and a multiplier each). A block's edits are
// enabled while its switch is on.
class KCameraPage : public KPropertyPage {
 public:
  using KPropertyPage::KPropertyPage;
  bool Build() override;
  void Refresh() override;

  KGroupBox* Properties() const { return properties_; }
  KGroupBox* Parameters() const { return parameters_; }
  KGroupBox* MouseEvents() const { return mouseEvents_; }

 private:
  KGroupBox* properties_ = nullptr;
  KGroupBox* parameters_ = nullptr;
  KGroupBox* mouseEvents_ = nullptr;
};
