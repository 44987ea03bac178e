#pragma once

#include "primitives/kgeometryresourcespherecreator.h"
#include "ui/pages/ktiledpage.h"

class KCheckBox;
class KFloatSpinEdit;
class KSpinEdit;

// The "Sphere" page: radius, sides, the vertical and horizontal lines, the
// empty pole and the tiling group of the selected sphere.
class KSpherePage : public KTiledPage<KGeometryResourceSphereCreator> {
 public:
  using KTiledPage<KGeometryResourceSphereCreator>::KTiledPage;

  KFloatSpinEdit* edtSphereRadius = nullptr;
  KSpinEdit* edtSphereSides = nullptr;
  KCheckBox* cbSphereVerticalLines = nullptr;
  KCheckBox* cbSphereEmptyPole = nullptr;
  KCheckBox* cbSphereHorizontalLines = nullptr;

 protected:
  const char* Kind() const override { return "Sphere"; }
  bool BuildParameters(KGroupBox* group) override;
  std::vector<KRandomRow<KGeometryResourceSphereCreator>> RandomRows() const override;
  void EnableOwnControls(const KGeometryResourceSphereCreator& creator,
                         const KMaterial& material) override;
};
