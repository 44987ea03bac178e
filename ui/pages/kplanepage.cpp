#include "ui/pages/kplanepage.h"

#include "objects/kmaterial.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kradiobutton.h"
#include "ui/controls/kspinedit.h"
#include "ui/pages/kparametercontrols.h"
#include "ui/pages/ktilingrules.h"

using Plane = KGeometryResourcePlaneCreator;

bool KPlanePage::BuildParameters(KGroupBox* group) {
  edtPlaneSize = KParameterControls::Float(group, "Size", "edtPlaneSize", 15, 15, 0.001f);
  int top = edtPlaneSize->y() + edtPlaneSize->height() + 4;
  // The plane keeps 1 to 100 sides.
  edtPlaneSides = KParameterControls::Int(group, "Sides", "edtPlaneSides", 15, top, 1, 99999);
  top += edtPlaneSides->height() + 4;
  rbOutlineLines = KParameterControls::Radio(group, "Outline lines", "rbOutlineLines", 45, top);
  rbGridLines = KParameterControls::Radio(group, "Grid lines", "rbGridLines", 45, top + 25);
  rbOutlineLines->SetChecked(true);

  auto& b = Binding();
  b.BindValue(edtPlaneSize, &Plane::SetSize);
  b.BindValue(edtPlaneSides, &Plane::SetSides);
  b.BindRadio(rbOutlineLines, &Plane::SetLinesMode, 0);
  b.BindRadio(rbGridLines, &Plane::SetLinesMode, 1);
  return true;
}

std::vector<KRandomRow<Plane>> KPlanePage::RandomRows() const {
  return {
      {"Size", "Size", KRandomDraw::Scale,
       [](const Plane& c) { return double(c.GetParameters().Size); },
       [](Plane& c, double v) { c.SetSize(static_cast<float>(v), false); }},
      {"Sides", "Sides", KRandomDraw::Step,
       [](const Plane& c) { return double(c.GetParameters().Sides); },
       [](Plane& c, double v) { c.SetSides(static_cast<int>(v), false); }},
  };
}

void KPlanePage::RefreshOwnValues(const Plane& creator, const KMaterial& material) {
  const KGeometryResourcePlaneCreatorParameters& p = creator.GetParameters();
  const bool enabled =
      KTilingRules::LineControlsEnabled(material.Parameters.SurfaceLines, p.Tiling);
  rbOutlineLines->SetEnabled(enabled);
  rbGridLines->SetEnabled(enabled);
  // A mode other than 0 and 1 shows neither button checked.
  if (p.LinesMode == 0) {
    rbOutlineLines->SetChecked(true);
  } else if (p.LinesMode == 1) {
    rbGridLines->SetChecked(true);
  } else {
    rbOutlineLines->SetChecked(false);
    rbGridLines->SetChecked(false);
  }
  edtPlaneSize->SetValue(p.Size);
  edtPlaneSides->SetValue(p.Sides);
}
