#pragma once

#include "primitives/kgeometryresourcetexturedplanecreator.h"
#include "ui/pages/kprimitivepage.h"

class KGroupBox;
class KRadioButton;

// The textured plane page: width, height, the segments across and down
// and whether the outline or the whole grid is drawn.
class KTexturedPlanePage : public KPrimitivePage<KGeometryResourceTexturedPlaneCreator> {
 public:
  using KPrimitivePage::KPrimitivePage;
  bool Build() override;

  KGroupBox* gbTexturedPlaneParameters = nullptr;
  KRadioButton* rbOutlineLines = nullptr;
  KRadioButton* rbGridLines = nullptr;

 protected:
  void AfterRefresh() override;

 private:
  KRadioButton* MakeRadio(const char* caption, const char* name, int top, int mode);
};
