/*
 * Builds the property page of a selected cylinder: a properties group, the size parameters, the
 * slicing box with its angle, then the distortions and events groups. Each row binds a control to
 * a creator setter and to the parameter it shows. Build stops with false at the first group that
 * cannot be made. Once the groups stand, it wraps the slicing box's events so that the angle edit
 * is enabled only while the box is checked.
 */
#include "ui/pages/kcylinderpage.h"

#include "ui/controls/kcheckbox.h"
#include "ui/controls/kgroupboxcontainer.h"

using Cylinder = KGeometryResourceCylinderCreator;
using CylinderBlock = KGeometryResourceCylinderCreatorParameters;

bool KCylinderPage::Build() {
  KGroupBoxContainer* container = CreateGroupContainer(500);
  if (CreatePropertiesGroup(container, "Cylinder") == nullptr) {
    return false;
  }
  // The sides stand 10 pixels below the height, the angle 10 below the
  // slicing box; the rest 4 below the control before.
  gbCylinderParameters = OwnGroup(
      container, "gbCylinderParameters", "Parameters", 180,
      {KPageRow::Float("Radius", "edtCylinderRadius")
           .At(15, 15)
           .Widths(70, 60)
           .Range(Cylinder::RadiusRange)
           .Bind(Field(&Cylinder::SetRadius, [](const CylinderBlock& p) { return p.Radius; })),
       KPageRow::Float("Height", "edtCylinderHeight")
           .At(15, 41)
           .Widths(70, 60)
           .Range(Cylinder::HeightRange)
           .Bind(Field(&Cylinder::SetHeight, [](const CylinderBlock& p) { return p.Height; })),
       KPageRow::Int("Sides", "edtCylinderSides")
           .At(15, 73)
           .Range(Cylinder::SidesRange)
           .Bind(Field(&Cylinder::SetSides, [](const CylinderBlock& p) { return p.Sides; })),
       KPageRow::Check("Vertical lines", "cbCylinderVerticalLines")
           .At(45, 99)
           .Width(120)
           .Bind(LinesField(&Cylinder::SetVerticalLines,
                            [](const CylinderBlock& p) { return p.VerticalLines; }))});
  if (gbCylinderParameters == nullptr) {
    return false;
  }
  gbCylinderSlicing = OwnGroup(
      container, "gbCylinderSlicing", "Slicing", 190,
      {KPageRow::Check("Slicing", "cbCylinderSlicing")
           .At(15, 15)
           .Width(120)
           .Bind(Field(&Cylinder::SetSlicing, [](const CylinderBlock& p) { return p.Slicing; })),
       KPageRow::Float("Angle", "edtCylinderAngle")
           .At(15, 45)
           .Widths(80, 60)
           .Range(Cylinder::AngleRange)
           .Bind(Field(&Cylinder::SetAngle, [](const CylinderBlock& p) { return p.Angle; }))});
  // The groups are created in the order of these tests, and a failed one keeps the later ones from
  // being made.
  if (gbCylinderSlicing == nullptr || CreateDistortionsGroup(container) == nullptr ||
      CreateEventsGroup(container) == nullptr) {
    return false;
  }
  // Both handlers of the slicing box leave the angle following it, whether
  // or not they reached a cylinder.
  KControl* slicing = RowControl(gbCylinderSlicing, "cbCylinderSlicing");
  // Each event's bound handler is copied into the new one before the assignment replaces it, so
  // the edit still reaches the creator. Capturing the event pointer instead would make the handler
  // call itself.
  for (KNotifyEvent* event : {&slicing->OnClick, &slicing->OnExit}) {
    *event = [this, handler = *event](KControl* sender) {
      if (handler) {
        handler(sender);
      }
      UpdateSlicingControls();
    };
  }
  // No click has happened yet, so the angle's first state has to be set here.
  UpdateSlicingControls();
  return true;
}

// Needs the slicing group in place, as both controls are looked up in it by the names given in
// Build. The cast relies on that row having been made as a check box.
void KCylinderPage::UpdateSlicingControls() {
  const auto* slicing =
      static_cast<const KCheckBox*>(RowControl(gbCylinderSlicing, "cbCylinderSlicing"));
  RowControl(gbCylinderSlicing, "edtCylinderAngle")->SetEnabled(slicing->Checked());
}
