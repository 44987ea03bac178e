#pragma once

#include "primitives/kgeometryresourcetoruscreator.h"
#include "ui/pages/ktiledpage.h"

class KCheckBox;
class KFloatSpinEdit;
class KSpinEdit;

// The "Torus" page: the two radii, the two side counts, the two line boxes
// and the tiling group of the selected torus.
class KTorusPage : public KTiledPage<KGeometryResourceTorusCreator> {
 public:
  using KTiledPage<KGeometryResourceTorusCreator>::KTiledPage;

  KFloatSpinEdit* edtTorusRadius1 = nullptr;
  KFloatSpinEdit* edtTorusRadius2 = nullptr;
  KSpinEdit* edtTorusSides1 = nullptr;
  KSpinEdit* edtTorusSides2 = nullptr;
  KCheckBox* cbTorusRadius1Lines = nullptr;
  KCheckBox* cbTorusRadius2Lines = nullptr;

 protected:
  const char* Kind() const override { return "Torus"; }
  bool BuildParameters(KGroupBox* group) override;
  std::vector<KRandomRow<KGeometryResourceTorusCreator>> RandomRows() const override;
  void EnableOwnControls(const KGeometryResourceTorusCreator& creator,
                         const KMaterial& material) override;
};
