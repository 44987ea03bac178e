#pragma once

#include "primitives/kgeometryresourceplanecreator.h"
#include "ui/pages/ktiledpage.h"

class KFloatSpinEdit;
class KRadioButton;
class KSpinEdit;

// The "Plane" page: size, sides, outline or grid lines and the tiling group
// of the selected plane.
class KPlanePage : public KTiledPage<KGeometryResourcePlaneCreator> {
 public:
  using KTiledPage<KGeometryResourcePlaneCreator>::KTiledPage;

  KFloatSpinEdit* edtPlaneSize = nullptr;
  KSpinEdit* edtPlaneSides = nullptr;
  KRadioButton* rbOutlineLines = nullptr;
  KRadioButton* rbGridLines = nullptr;

 protected:
  const char* Kind() const override { return "Plane"; }
  bool BuildParameters(KGroupBox* group) override;
  std::vector<KRandomRow<KGeometryResourcePlaneCreator>> RandomRows() const override;
  void EnableOwnControls(const KGeometryResourcePlaneCreator& creator,
                         const KMaterial& material) override;
};
