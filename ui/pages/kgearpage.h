#pragma once

#include "primitives/kgeometryresourcegearcreator.h"
#include "ui/pages/kprimitivepage.h"

class KGroupBox;

// The gear-wheel page: radii, height, segments, teeth and base, and the
// twist and taper modifiers.
class KGearPage : public KPrimitivePage<KGeometryResourceGearCreator> {
 public:
  using KPrimitivePage::KPrimitivePage;
  bool Build() override;

  KGroupBox* gbGearParameters = nullptr;
  KGroupBox* gbGearModifiers = nullptr;
};
