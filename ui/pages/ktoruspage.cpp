#include "ui/pages/ktoruspage.h"

#include "objects/kmaterial.h"
#include "ui/controls/kcheckbox.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kspinedit.h"
#include "ui/pages/kparametercontrols.h"
#include "ui/pages/ktilingrules.h"

using Torus = KGeometryResourceTorusCreator;

bool KTorusPage::BuildParameters(KGroupBox* group) {
  edtTorusRadius1 = KParameterControls::Float(group, "Radius 1", "edtTorusRadius1", 15, 15, 0.001f);
  int top = edtTorusRadius1->y() + edtTorusRadius1->height() + 4;
  edtTorusRadius2 =
      KParameterControls::Float(group, "Radius 2", "edtTorusRadius2", 15, top, 0.001f);
  top += edtTorusRadius2->height() + 10;
  edtTorusSides1 = KParameterControls::Int(group, "Sides 1", "edtTorusSides1", 15, top, 3, 100);
  top += edtTorusSides1->height() + 4;
  edtTorusSides2 = KParameterControls::Int(group, "Sides 2", "edtTorusSides2", 15, top, 3, 100);
  top += edtTorusSides2->height() + 10;
  cbTorusRadius1Lines =
      KParameterControls::Check(group, "Radius 1 lines", "cbTorusRadius1Lines", 45, top);
  top += cbTorusRadius1Lines->height() + 4;
  cbTorusRadius2Lines =
      KParameterControls::Check(group, "Radius 2 lines", "cbTorusRadius2Lines", 45, top);

  auto& b = Binding();
  b.BindValue(edtTorusRadius1, &Torus::SetRadius1);
  b.BindValue(edtTorusRadius2, &Torus::SetRadius2);
  b.BindValue(edtTorusSides1, &Torus::SetSides1);
  b.BindValue(edtTorusSides2, &Torus::SetSides2);
  b.BindCheck(cbTorusRadius1Lines, &Torus::SetRadius1Lines);
  b.BindCheck(cbTorusRadius2Lines, &Torus::SetRadius2Lines);
  return true;
}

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

void KTorusPage::RefreshOwnValues(const Torus& creator, const KMaterial& material) {
  const KGeometryResourceTorusCreatorParameters& p = creator.GetParameters();
  edtTorusRadius1->SetValue(p.Radius1);
  edtTorusRadius2->SetValue(p.Radius2);
  edtTorusSides1->SetValue(p.Sides1);
  edtTorusSides2->SetValue(p.Sides2);
  cbTorusRadius1Lines->SetChecked(p.Radius1Lines);
  cbTorusRadius2Lines->SetChecked(p.Radius2Lines);
  const bool lines = KTilingRules::LineControlsEnabled(material.Parameters.SurfaceLines, p.Tiling);
  cbTorusRadius1Lines->SetEnabled(lines);
  cbTorusRadius2Lines->SetEnabled(lines);
}
