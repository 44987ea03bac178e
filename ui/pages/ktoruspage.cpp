/*
 * Lays out the torus controls, ties each to one parameter of the creator, and supplies the rows
 * for the random draws. A control's setter and reader are given together in BindParameter(), so a
 * new parameter needs a control, a binding and, if it is to be drawn, a row in RandomRows().
 * BuildParameters() must run before EnableOwnControls(), which uses the two line boxes without
 * testing them.
 */
#include "ui/pages/ktoruspage.h"

#include "objects/kmaterial.h"
#include "ui/controls/kcheckbox.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kspinedit.h"
#include "ui/pages/kpagecontrols.h"
#include "ui/pages/ktilingrules.h"

using Torus = KGeometryResourceTorusCreator;

bool KTorusPage::BuildParameters(KGroupBox* group) {
  // The radii are given a lower limit alone, while the side counts below get both ends of their
  // range.
  edtTorusRadius1 = KPageControls::MakeFloat(group, "Radius 1", "edtTorusRadius1", 15, 15,
                                             {.min = KPageRow::Low(Torus::Radius1Range)});
  // Each row starts below the one before, with a gap of 4 inside a pair and 10 between pairs. With
  // edits 20 high the rows would start at 15, 39, 69 and 93.
  int top = edtTorusRadius1->y() + edtTorusRadius1->height() + 4;
  edtTorusRadius2 = KPageControls::MakeFloat(group, "Radius 2", "edtTorusRadius2", 15, top,
                                             {.min = KPageRow::Low(Torus::Radius2Range)});
  top += edtTorusRadius2->height() + 10;
  edtTorusSides1 = KPageControls::MakeInt(
      group, "Sides 1", "edtTorusSides1", 15, top,
      {.min = KPageRow::Low(Torus::Sides1Range), .max = KPageRow::High(Torus::Sides1Range)});
  top += edtTorusSides1->height() + 4;
  edtTorusSides2 = KPageControls::MakeInt(
      group, "Sides 2", "edtTorusSides2", 15, top,
      {.min = KPageRow::Low(Torus::Sides2Range), .max = KPageRow::High(Torus::Sides2Range)});
  top += edtTorusSides2->height() + 10;
  cbTorusRadius1Lines =
      KPageControls::MakeCheck(group, "Radius 1 lines", "cbTorusRadius1Lines", 45, top, 120, true);
  top += cbTorusRadius1Lines->height() + 4;
  cbTorusRadius2Lines =
      KPageControls::MakeCheck(group, "Radius 2 lines", "cbTorusRadius2Lines", 45, top, 120, true);

  // The setter and the reader in each binding must name the same parameter; otherwise the control
  // would show one value and change another.
  BindParameter(edtTorusRadius1, KPageRow::Kind::Float, &Torus::SetRadius1,
                [](const auto& p) { return p.Radius1; });
  BindParameter(edtTorusRadius2, KPageRow::Kind::Float, &Torus::SetRadius2,
                [](const auto& p) { return p.Radius2; });
  BindParameter(edtTorusSides1, KPageRow::Kind::Int, &Torus::SetSides1,
                [](const auto& p) { return p.Sides1; });
  BindParameter(edtTorusSides2, KPageRow::Kind::Int, &Torus::SetSides2,
                [](const auto& p) { return p.Sides2; });
  BindParameter(cbTorusRadius1Lines, KPageRow::Kind::Check, &Torus::SetRadius1Lines,
                [](const auto& p) { return p.Radius1Lines; });
  BindParameter(cbTorusRadius2Lines, KPageRow::Kind::Check, &Torus::SetRadius2Lines,
                [](const auto& p) { return p.Radius2Lines; });
  return true;
}

// Radii are drawn by scaling and side counts by stepping, so the counts stay whole numbers. The
// two line boxes have no row, so these draws leave them alone. Values travel as double, which
// holds an int exactly; the way back to int cuts off any fraction, so 12.9 would become 12.
std::vector<KRandomRow<Torus>> KTorusPage::RandomRows() const {
  return {
      {"Radius 1", "Radius1", KRandomDraw::Scale,
       [](const Torus& c) { return double(c.GetParameters().Radius1); },
       [](Torus& c, double v) { c.SetRadius1(static_cast<float>(v), false); }},
      {"Radius 2", "Radius2", KRandomDraw::Scale,
       [](const Torus& c) { return double(c.GetParameters().Radius2); },
       [](Torus& c, double v) { c.SetRadius2(static_cast<float>(v), false); }},
      {"Sides 1", "Sides1", KRandomDraw::Step,
       [](const Torus& c) { return double(c.GetParameters().Sides1); },
       [](Torus& c, double v) { c.SetSides1(static_cast<int>(v), false); }},
      {"Sides 2", "Sides2", KRandomDraw::Step,
       [](const Torus& c) { return double(c.GetParameters().Sides2); },
       [](Torus& c, double v) { c.SetSides2(static_cast<int>(v), false); }},
  };
}

// The answer depends on two objects, the material for the surface lines and the creator for the
// tiling, so it has to be worked out again when either changes. The boxes are greyed or freed but
// keep their ticks: turning tiling on and off again gives back the same choice.
void KTorusPage::EnableOwnControls(const Torus& creator, const KMaterial& material) {
  const KGeometryResourceTorusCreatorParameters& p = creator.GetParameters();
  const bool lines = KTilingRules::LineControlsEnabled(material.Parameters.SurfaceLines, p.Tiling);
  cbTorusRadius1Lines->SetEnabled(lines);
  cbTorusRadius2Lines->SetEnabled(lines);
}
