/*
 * Fills the box page's parameters group with a size edit, a segments edit and three radio buttons
 * that share one line mode, and ties each to the box creator. BuildParameters has to run before
 * EnableOwnControls, which uses the radio button pointers it sets. RandomRows gives size and
 * segments as rows for random drawing.
 */
#include "ui/pages/kboxpage.h"

#include "objects/kmaterial.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kradiobutton.h"
#include "ui/controls/kspinedit.h"
#include "ui/pages/kpagecontrols.h"
#include "ui/pages/ktilingrules.h"

using Box = KGeometryResourceBoxCreator;

bool KBoxPage::BuildParameters(KGroupBox* group) {
  edtBoxSize = KPageControls::MakeFloat(group, "Size", "edtBoxSize", 15, 15,
                                        {.min = KPageRow::Low(Box::SizeRange)});
  // Each row starts 4 below the foot of the one above: an edit at y 15 and 22 high puts the next
  // at 15 + 22 + 4 = 41.
  int top = edtBoxSize->y() + edtBoxSize->height() + 4;
  edtBoxSegments = KPageControls::MakeInt(
      group, "Segments", "edtBoxSegments", 15, top,
      {.min = KPageRow::Low(Box::SegmentsRange), .max = KPageRow::High(Box::SegmentsRange)});
  top += edtBoxSegments->height() + 4;
  rbBoxEdgeLines = KPageControls::MakeRadio(group, "Edge lines", "rbBoxEdgeLines", 45, top);
  rbBoxGridLines = KPageControls::MakeRadio(group, "Grid lines", "rbBoxGridLines", 45, top + 25);
  rbBoxSkewLines = KPageControls::MakeRadio(group, "Skew lines", "rbBoxSkewLines", 45, top + 50);

  // Binding comes after all controls are made, because the pointers are null until then.
  BindParameter(edtBoxSize, KPageRow::Kind::Float, &Box::SetSize,
                [](const auto& p) { return p.Size; });
  BindParameter(edtBoxSegments, KPageRow::Kind::Int, &Box::SetSegments,
                [](const auto& p) { return p.Segments; });
  // A mode other than 0 and 1 shows Skew lines.
  const auto shownMode = [](const auto& p) { return KTilingRules::BoxLineModeRadio(p.LinesMode); };
  // The last argument is the mode a button stands for; setter and getter are the same for all
  // three.
  BindParameter(rbBoxEdgeLines, KPageRow::Kind::Radio, &Box::SetLinesMode, shownMode, 0);
  BindParameter(rbBoxGridLines, KPageRow::Kind::Radio, &Box::SetLinesMode, shownMode, 1);
  BindParameter(rbBoxSkewLines, KPageRow::Kind::Radio, &Box::SetLinesMode, shownMode, 2);
  return true;
}

// Values travel as double; the int cast for Segments drops the fraction, so 4.9 is set as 4.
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

void KBoxPage::EnableOwnControls(const Box& creator, const KMaterial& material) {
  const KGeometryResourceBoxCreatorParameters& p = creator.GetParameters();
  // Decided once for all three buttons, so they are enabled or disabled together.
  const bool enabled =
      KTilingRules::BoxLineModesEnabled(p.Segments, p.Tiling, material.Parameters.SurfaceLines);
  for (KRadioButton* radio : {rbBoxEdgeLines, rbBoxGridLines, rbBoxSkewLines}) {
    radio->SetEnabled(enabled);
  }
}
