#pragma once

#include "ui/pages/kpropertypage.h"

class KGroupBox;

// The page of a selected presentation camera: name, visibility, field of
// view, its rotations about X, Y and Z and the switches that let the
// movie's viewer move and scale the scene.
class KPresentationCameraPage : public KPropertyPage {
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
