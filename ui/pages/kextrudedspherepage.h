#pragma once

#include "primitives/kgeometryresourceextrudedspherecreator.h"
#include "ui/pages/kprimitivepage.h"

class KGroupBox;

// The extruded sphere page: the sphere's radius, sides and switches, and
// the size and distances of the boxes on its faces.
class KExtrudedSpherePage : public KPrimitivePage<KGeometryResourceExtrudedSphereCreator> {
 public:
  using KPrimitivePage::KPrimitivePage;
  bool Build() override;

  KGroupBox* gbExtrudedSphereParameters = nullptr;
  KGroupBox* gbExtrudedSphereBoxes = nullptr;
};
