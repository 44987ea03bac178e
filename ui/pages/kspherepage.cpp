/*
 * Fills the sphere's parameter group with five controls stacked in one column and ties each to a
 * setter of the sphere creator and a getter of its parameters. The same parameters feed
 * RandomRows, which offers radius and sides for random changes, and EnableOwnControls, which
 * decides from the tiling and the surface's lines which check boxes can be used.
 */
#include "ui/pages/kspherepage.h"

#include "objects/kmaterial.h"
#include "ui/controls/kcheckbox.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kspinedit.h"
#include "ui/pages/kpagecontrols.h"
#include "ui/pages/ktilingrules.h"

using Sphere = KGeometryResourceSphereCreator;

bool KSpherePage::BuildParameters(KGroupBox* group) {
  edtSphereRadius = KPageControls::MakeFloat(group, "Radius", "edtSphereRadius", 15, 15,
                                             {.min = KPageRow::Low(Sphere::RadiusRange)});
  // Each top is taken from the real height of the control above plus a gap of 4: a radius box 21
  // high at 15 puts the sides at 40. A row inserted here must advance top as well, or the rows
  // after it overlap.
  int top = edtSphereRadius->y() + edtSphereRadius->height() + 4;
  edtSphereSides = KPageControls::MakeInt(
      group, "Sides", "edtSphereSides", 15, top,
      {.min = KPageRow::Low(Sphere::SidesRange), .max = KPageRow::High(Sphere::SidesRange)});
  top += edtSphereSides->height() + 4;
  cbSphereVerticalLines = KPageControls::MakeCheck(group, "Vertical lines", "cbSphereVerticalLines",
                                                   45, top, 120, true);
  top += cbSphereVerticalLines->height() + 4;
  cbSphereEmptyPole =
      KPageControls::MakeCheck(group, "Empty pole", "cbSphereEmptyPole", 45, top, 120, true);
  top += cbSphereEmptyPole->height() + 4;
  cbSphereHorizontalLines = KPageControls::MakeCheck(group, "Horizontal lines",
                                                     "cbSphereHorizontalLines", 45, top, 120, true);

  BindParameter(edtSphereRadius, KPageRow::Kind::Float, &Sphere::SetRadius,
                [](const auto& p) { return p.Radius; });
  BindParameter(edtSphereSides, KPageRow::Kind::Int, &Sphere::SetSides,
                [](const auto& p) { return p.Sides; });
  BindParameter(cbSphereVerticalLines, KPageRow::Kind::Check, &Sphere::SetVerticalLines,
                [](const auto& p) { return p.VerticalLines; });
  BindParameter(cbSphereEmptyPole, KPageRow::Kind::Check, &Sphere::SetEmptyPole,
                [](const auto& p) { return p.EmptyPole; });
  BindParameter(cbSphereHorizontalLines, KPageRow::Kind::Check, &Sphere::SetHorizontalLines,
                [](const auto& p) { return p.HorizontalLines; });
  return true;
}

// Values travel as double whatever the parameter's type. The cast back to int cuts the fraction,
// so a drawn 12.9 sets 12 sides.
std::vector<KRandomRow<Sphere>> KSpherePage::RandomRows() const {
  return {
      {"Radius", "Radius", KRandomDraw::Scale,
       [](const Sphere& c) { return double(c.GetParameters().Radius); },
       [](Sphere& c, double v) { c.SetRadius(static_cast<float>(v), false); }},
      {"Sides", "Sides", KRandomDraw::Step,
       [](const Sphere& c) { return double(c.GetParameters().Sides); },
       [](Sphere& c, double v) { c.SetSides(static_cast<int>(v), false); }},
  };
}

// The vertical and horizontal lines share one answer, while the empty pole also depends on whether
// vertical lines are on. The check boxes are used without a null test, so BuildParameters must
// have run.
void KSpherePage::EnableOwnControls(const Sphere& creator, const KMaterial& material) {
  const KGeometryResourceSphereCreatorParameters& p = creator.GetParameters();
  const bool lines = material.Parameters.SurfaceLines;
  const bool enabled = KTilingRules::LineControlsEnabled(lines, p.Tiling);
  cbSphereVerticalLines->SetEnabled(enabled);
  cbSphereHorizontalLines->SetEnabled(enabled);
  cbSphereEmptyPole->SetEnabled(KTilingRules::EmptyPoleEnabled(lines, p.Tiling, p.VerticalLines));
}
