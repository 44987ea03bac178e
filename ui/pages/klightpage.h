#pragma once

#include "ui/pages/kpropertypage.h"

class KGroupBox;

// The page of a selected point or directional light: its name, visibility
// and colour. The page's title tells the light's type.
class KLightPage : public KPropertyPage {
 public:
  using KPropertyPage::KPropertyPage;
  bool Build() override;
  void Refresh() override;

  KGroupBox* Properties() const { return properties_; }
  KGroupBox* Parameters() const { return parameters_; }

 private:
  KGroupBox* properties_ = nullptr;
  KGroupBox* parameters_ = nullptr;
};
