#pragma once

#include "primitives/kgeometryresourcecylindercreator.h"
#include "ui/pages/kprimitivepage.h"

class KGroupBox;

// The cylinder page: radius, height, sides and vertical lines, and the
// slicing of the cylinder to an angle.
class KCylinderPage : public KPrimitivePage<KGeometryResourceCylinderCreator> {
 public:
  using KPrimitivePage::KPrimitivePage;
  bool Build() override;
  // The angle edit is enabled exactly while "Slicing" is checked.
  void UpdateSlicingControls();

  KGroupBox* gbCylinderParameters = nullptr;
  KGroupBox* gbCylinderSlicing = nullptr;

 protected:
  void AfterRefresh() override { UpdateSlicingControls(); }
};
