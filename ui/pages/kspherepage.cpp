#include "ui/pages/kspherepage.h"

#include "objects/kmaterial.h"
#include "ui/controls/kcheckbox.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kspinedit.h"
#include "ui/pages/kparametercontrols.h"
#include "ui/pages/ktilingrules.h"

using Sphere = KGeometryResourceSphereCreator;

bool KSpherePage::BuildParameters(KGroupBox* group) {
  edtSphereRadius = KParameterControls::Float(group, "Radius", "edtSphereRadius", 15, 15, 0.001f);
  int top = edtSphereRadius->y() + edtSphereRadius->height() + 4;
  edtSphereSides = KParameterControls::Int(group, "Sides", "edtSphereSides", 15, top, 3, 100);
  top += edtSphereSides->height() + 4;
  cbSphereVerticalLines =
      KParameterControls::Check(group, "Vertical lines", "cbSphereVerticalLines", 45, top);
  top += cbSphereVerticalLines->height() + 4;
  cbSphereEmptyPole = KParameterControls::Check(group, "Empty pole", "cbSphereEmptyPole", 45, top);
  top += cbSphereEmptyPole->height() + 4;
  cbSphereHorizontalLines =
      KParameterControls::Check(group, "Horizontal lines", "cbSphereHorizontalLines", 45, top);

  auto& b = Binding();
  b.BindValue(edtSphereRadius, &Sphere::SetRadius);
  b.BindValue(edtSphereSides, &Sphere::SetSides);
  b.BindCheck(cbSphereVerticalLines, &Sphere::SetVerticalLines);
  b.BindCheck(cbSphereEmptyPole, &Sphere::SetEmptyPole);
  b.BindCheck(cbSphereHorizontalLines, &Sphere::SetHorizontalLines);
  return true;
}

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

void KSpherePage::RefreshOwnValues(const Sphere& creator, const KMaterial& material) {
  const KGeometryResourceSphereCreatorParameters& p = creator.GetParameters();
  edtSphereRadius->SetValue(p.Radius);
  edtSphereSides->SetValue(p.Sides);
  cbSphereVerticalLines->SetChecked(p.VerticalLines);
  cbSphereHorizontalLines->SetChecked(p.HorizontalLines);
  cbSphereEmptyPole->SetChecked(p.EmptyPole);
  const bool lines = material.Parameters.SurfaceLines;
  const bool enabled = KTilingRules::LineControlsEnabled(lines, p.Tiling);
  cbSphereVerticalLines->SetEnabled(enabled);
  cbSphereHorizontalLines->SetEnabled(enabled);
  cbSphereEmptyPole->SetEnabled(KTilingRules::EmptyPoleEnabled(lines, p.Tiling, p.VerticalLines));
}
