/*
 * Builds the page of a textured plane and ties its controls to the plane's setters. Build makes
 * the groups in order and gives up with false at the first one it finds missing; the two line
 * buttons join the Parameters group once its rows exist. Rows and buttons alike are bound as a
 * pair of one setter and one getter on the creator's parameter block. AfterRefresh leaves the
 * values alone and only decides whether the line buttons can be used, so it needs the buttons
 * Build made.
 */
#include "ui/pages/ktexturedplanepage.h"

#include "ui/controls/kgroupboxcontainer.h"
#include "ui/controls/kradiobutton.h"
#include "ui/pages/kpagecontrols.h"

using Plane = KGeometryResourceTexturedPlaneCreator;
using PlaneBlock = KGeometryResourceTexturedPlaneCreatorParameters;

bool KTexturedPlanePage::Build() {
  KGroupBoxContainer* container = CreateGroupContainer(500);
  if (CreatePropertiesGroup(container, "Tex. plane") == nullptr) {
    return false;
  }
  // The captions' widths leave "Height segments" whole in the program's
  // font.
  gbTexturedPlaneParameters =
      OwnGroup(container, "gbTexturedPlaneParameters", "Parameters", 190,
               {KPageRow::Float("Width", "edtTexturedPlaneWidth")
                    .Widths(100, 50)
                    .Range(Plane::WidthRange)
                    .Bind(Field(&Plane::SetWidth, [](const PlaneBlock& p) { return p.Width; })),
                KPageRow::Float("Height", "edtTexturedPlaneHeight")
                    .Widths(100, 50)
                    .Range(Plane::HeightRange)
                    .Bind(Field(&Plane::SetHeight, [](const PlaneBlock& p) { return p.Height; })),
                KPageRow::Int("Width segments", "edtTexturedPlaneWidthSegments")
                    .Widths(100, 50)
                    .Range(Plane::WidthSegmentsRange)
                    .Bind(Field(&Plane::SetWidthSegments,
                                [](const PlaneBlock& p) { return p.WidthSegments; })),
                // No maximum of its own: the plane keeps at most 100.
                KPageRow::Int("Height segments", "edtTexturedPlaneHeightSegments")
                    .Widths(100, 50)
                    .Range(Plane::HeightSegmentsRange)
                    .Bind(Field(&Plane::SetHeightSegments,
                                [](const PlaneBlock& p) { return p.HeightSegments; }))});
  if (gbTexturedPlaneParameters == nullptr) {
    return false;
  }
  // The buttons are placed from the bottom of the last row, found by its control name, so a row
  // added below it or a new name must be followed here. A row ending at 120 puts them at 124 and
  // 149.
  const KControl* last = RowControl(gbTexturedPlaneParameters, "edtTexturedPlaneHeightSegments");
  const int top = last->Top() + last->Height() + 4;
  rbOutlineLines = MakeRadio("Outline lines", "rbOutlineLines", top, 0);
  rbGridLines = MakeRadio("Grid lines", "rbGridLines", top + 25, 1);
  // Gives the pair a choice before a plane's own mode is shown.
  rbOutlineLines->SetChecked(true);
  return CreateDistortionsGroup(container) != nullptr && CreateEventsGroup(container) != nullptr;
}

// Needs gbTexturedPlaneParameters to be set, as the button is made on that group; mode is the
// lines mode the button stands for, 0 for the outline and 1 for the grid.
KRadioButton* KTexturedPlanePage::MakeRadio(const char* caption, const char* name, int top,
                                            int mode) {
  KRadioButton* radio = KPageControls::MakeRadio(gbTexturedPlaneParameters, caption, name, 45, top);
  // A click is one committed step (none when the mode stays); a mode other
  // than 0 and 1 checks neither button.
  BindControl(radio, KPageRow::Kind::Radio,
              KPageBinding::OfParameter(&Plane::SetLinesMode,
                                        [](const PlaneBlock& p) { return p.LinesMode; }),
              mode);
  return radio;
}

void KTexturedPlanePage::AfterRefresh() {
  const KScene* scene = Scene();
  const Plane* creator = SelectedCreator();
  // Without a scene, a selected plane or a surface material, the buttons keep the enabling they
  // had.
  const KMaterial* surface =
      scene != nullptr && creator != nullptr ? SurfaceOf(*scene, *creator) : nullptr;
  if (surface == nullptr) {
    return;
  }
  const bool lines = surface->Parameters.SurfaceLines;
  rbOutlineLines->SetEnabled(lines);
  rbGridLines->SetEnabled(lines);
}
