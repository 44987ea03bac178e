#include "ui/pages/kboxpage.h"

#include "objects/kmaterial.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kradiobutton.h"
#include "ui/controls/kspinedit.h"
#include "ui/pages/kparametercontrols.h"
#include "ui/pages/ktilingrules.h"

using Box = KGeometryResourceBoxCreator;

bool KBoxPage::BuildParameters(KGroupBox* group) {
  edtBoxSize = KParameterControls::Float(group, "Size", "edtBoxSize", 15, 15, 0.001f);
  int top = edtBoxSize->y() + edtBoxSize->height() + 4;
  // The control takes up to 99999; the box keeps at most 100.
  edtBoxSegments = KParameterControls::Int(group, "Segments", "edtBoxSegments", 15, top, 1, 99999);
  top += edtBoxSegments->height() + 4;
  rbBoxEdgeLines = KParameterControls::Radio(group, "Edge lines", "rbBoxEdgeLines", 45, top);
  rbBoxGridLines = KParameterControls::Radio(group, "Grid lines", "rbBoxGridLines", 45, top + 25);
  rbBoxSkewLines = KParameterControls::Radio(group, "Skew lines", "rbBoxSkewLines", 45, top + 50);

  auto& b = Binding();
  b.BindValue(edtBoxSize, &Box::SetSize);
  b.BindValue(edtBoxSegments, &Box::SetSegments);
  b.BindRadio(rbBoxEdgeLines, &Box::SetLinesMode, 0);
  b.BindRadio(rbBoxGridLines, &Box::SetLinesMode, 1);
  b.BindRadio(rbBoxSkewLines, &Box::SetLinesMode, 2);
  return true;
}

std::vector<KRandomRow<Box>> KBoxPage::RandomRows() const {
  return {
      {"Size", "Size", KRandomDraw::Scale,
       [](const Box& c) { return double(c.GetParameters().Size); },
       [](Box& c, double v) { c.SetSize(static_cast<float>(v), false); }},
      {"Segments", "Segments", KRandomDraw::Step,
       [](const Box& c) { return double(c.GetParameters().Segments); },
       [](Box& c, double v) { c.SetSegments(static_cast<int>(v), false); }},
  };
}

void KBoxPage::RefreshOwnValues(const Box& creator, const KMaterial& material) {
  const KGeometryResourceBoxCreatorParameters& p = creator.GetParameters();
  edtBoxSize->SetValue(p.Size);
  edtBoxSegments->SetValue(p.Segments);
  const bool enabled =
      KTilingRules::BoxLineModesEnabled(p.Segments, p.Tiling, material.Parameters.SurfaceLines);
  KRadioButton* modes[3] = {rbBoxEdgeLines, rbBoxGridLines, rbBoxSkewLines};
  for (KRadioButton* radio : modes) radio->SetEnabled(enabled);
  modes[KTilingRules::BoxLineModeRadio(p.LinesMode)]->SetChecked(true);
}
