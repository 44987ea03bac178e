/*
 * Makes the plane's own controls and binds them to its creator's setters and parameters. The two
 * line buttons share one setter and one field, LinesMode, and are enabled or disabled together.
 * The rows for random variation reach the creator directly through its setters, not through the
 * controls.
 */
#include "ui/pages/kplanepage.h"

#include "objects/kmaterial.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kradiobutton.h"
#include "ui/controls/kspinedit.h"
#include "ui/pages/kpagecontrols.h"
#include "ui/pages/ktilingrules.h"

using Plane = KGeometryResourcePlaneCreator;

bool KPlanePage::BuildParameters(KGroupBox* group) {
  edtPlaneSize = KPageControls::MakeFloat(group, "Size", "edtPlaneSize", 15, 15,
                                          {.min = KPageRow::Low(Plane::SizeRange)});
  // Each row starts 4 pixels below the real bottom of the one above: an edit 20 pixels high at 15
  // puts the next at 39.
  int top = edtPlaneSize->y() + edtPlaneSize->height() + 4;
  edtPlaneSides = KPageControls::MakeInt(
      group, "Sides", "edtPlaneSides", 15, top,
      {.min = KPageRow::Low(Plane::SidesRange), .max = KPageRow::High(Plane::SidesRange)});
  top += edtPlaneSides->height() + 4;
  rbOutlineLines = KPageControls::MakeRadio(group, "Outline lines", "rbOutlineLines", 45, top);
  rbGridLines = KPageControls::MakeRadio(group, "Grid lines", "rbGridLines", 45, top + 25);
  // Checked before the buttons are bound below, so this starting state is not written to a plane.
  rbOutlineLines->SetChecked(true);

  BindParameter(edtPlaneSize, KPageRow::Kind::Float, &Plane::SetSize,
                [](const auto& p) { return p.Size; });
  BindParameter(edtPlaneSides, KPageRow::Kind::Int, &Plane::SetSides,
                [](const auto& p) { return p.Sides; });
  // A mode other than 0 and 1 shows neither button checked.
  BindParameter(
      rbOutlineLines, KPageRow::Kind::Radio, &Plane::SetLinesMode,
      [](const auto& p) { return p.LinesMode; }, 0);
  // The last argument tells the buttons apart: LinesMode 1 belongs to this one, 0 to the one
  // above.
  BindParameter(
      rbGridLines, KPageRow::Kind::Radio, &Plane::SetLinesMode,
      [](const auto& p) { return p.LinesMode; }, 1);
  return true;
}

// Values travel as double. Sides is cut toward zero, not rounded, so 6.9 would give 6.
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

void KPlanePage::EnableOwnControls(const Plane& creator, const KMaterial& material) {
  const KGeometryResourcePlaneCreatorParameters& p = creator.GetParameters();
  const bool enabled =
      KTilingRules::LineControlsEnabled(material.Parameters.SurfaceLines, p.Tiling);
  rbOutlineLines->SetEnabled(enabled);
  rbGridLines->SetEnabled(enabled);
}
