#pragma once

#include "primitives/kgeometryresourcearrowcreator.h"
#include "ui/pages/kprimitivepage.h"

class KGroupBox;

// The arrow page: the shaft's length, bend, segments, height and width,
// and the head's length and width.
class KArrowPage : public KPrimitivePage<KGeometryResourceArrowCreator> {
 public:
  using KPrimitivePage::KPrimitivePage;
  bool Build() override;

  KGroupBox* gbArrowParameters = nullptr;
};
