#pragma once

#include "primitives/kgeometryresourceboxcreator.h"
#include "ui/pages/ktiledpage.h"

class KFloatSpinEdit;
class KRadioButton;
class KSpinEdit;

// The "Box" page: size, segments, the three line modes and the tiling group
// (with "Skew tiling") of the selected box.
class KBoxPage : public KTiledPage<KGeometryResourceBoxCreator> {
 public:
  using KTiledPage<KGeometryResourceBoxCreator>::KTiledPage;

  KFloatSpinEdit* edtBoxSize = nullptr;
  KSpinEdit* edtBoxSegments = nullptr;
  KRadioButton* rbBoxEdgeLines = nullptr;
  KRadioButton* rbBoxGridLines = nullptr;
  KRadioButton* rbBoxSkewLines = nullptr;

 protected:
  const char* Kind() const override { return "Box"; }
  bool BuildParameters(KGroupBox* group) override;
  std::vector<KRandomRow<KGeometryResourceBoxCreator>> RandomRows() const override;
  void EnableOwnControls(const KGeometryResourceBoxCreator& creator,
                         const KMaterial& material) override;
};
