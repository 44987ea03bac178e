/*
 * Builds the gear-wheel page as a stack of groups in one container: the shared properties, the
 * gear's own parameters and modifiers, then the shared distortions and events. Each gear row joins
 * a creator setter to a getter that reads the same value from the creator's parameter block, so an
 * edit and the display of it stay on one field. Ranges come from the creator's constants, which
 * keeps the limits of the edits tied to the class that owns the values.
 */
#include "ui/pages/kgearpage.h"

#include "ui/controls/kgroupboxcontainer.h"

using Gear = KGeometryResourceGearCreator;
using GearBlock = KGeometryResourceGearCreatorParameters;

// Creates the groups one after another and gives up at the first that comes back null, so a true
// result means that all five exist.
bool KGearPage::Build() {
  KGroupBoxContainer* container = CreateGroupContainer(500);
  if (CreatePropertiesGroup(container, "Gear-wheel") == nullptr) {
    return false;
  }
  // The captions' widths leave "Internal Radius" whole in the program's
  // font.
  gbGearParameters = OwnGroup(
      container, "gbGearParameters", "Parameters", 180,
      {KPageRow::Float("Internal Radius", "edtGearInternalRadius")
           .Widths(92, 46)
           .Range(Gear::InternalRadiusRange)
           .Bind(Field(&Gear::SetInternalRadius,
                       [](const GearBlock& p) { return p.InternalRadius; })),
       KPageRow::Float("External Radius", "edtGearExternalRadius")
           .Widths(92, 46)
           .Range(Gear::ExternalRadiusRange)
           .Bind(Field(&Gear::SetExternalRadius,
                       [](const GearBlock& p) { return p.ExternalRadius; })),
       KPageRow::Float("Height", "edtGearHeight")
           .Widths(92, 46)
           .Range(Gear::HeightRange)
           .Bind(Field(&Gear::SetHeight, [](const GearBlock& p) { return p.Height; })),
       KPageRow::Int("Segments", "edtGearSegments")
           .Widths(92, 46)
           .Range(Gear::SegmentsRange)
           .Bind(Field(&Gear::SetSegments, [](const GearBlock& p) { return p.Segments; })),
       KPageRow::Int("Teeth", "edtGearTeeth")
           .Widths(92, 46)
           .Range(Gear::TeethRange)
           .Bind(Field(&Gear::SetTeeth, [](const GearBlock& p) { return p.Teeth; })),
       KPageRow::Float("Teeth height", "edtGearTeethHeight")
           .Widths(92, 46)
           .Range(Gear::TeethHeightRange)
           .Bind(Field(&Gear::SetTeethHeight, [](const GearBlock& p) { return p.TeethHeight; })),
       // The edit takes any base from 0.001 up; the gear keeps at most 1.
       KPageRow::Float("Base", "edtGearBase")
           .Widths(92, 46)
           .Range(Gear::BaseRange)
           .Bind(Field(&Gear::SetBase, [](const GearBlock& p) { return p.Base; }))});
  // Stopping here leaves gbGearModifiers null as well, and the shared groups that follow are not
  // created.
  if (gbGearParameters == nullptr) {
    return false;
  }
  gbGearModifiers =
      OwnGroup(container, "gbGearModifiers", "Modifiers", 190,
               {KPageRow::Int("Twist", "edtGearTwist")
                    .Widths(92, 46)
                    .Range(Gear::TwistRange)
                    .Bind(Field(&Gear::SetTwist, [](const GearBlock& p) { return p.Twist; })),
                KPageRow::Float("Taper", "edtGearTaper")
                    .Widths(92, 46)
                    .Range(Gear::TaperRange)
                    .Bind(Field(&Gear::SetTaper, [](const GearBlock& p) { return p.Taper; }))});
  // The && chain also fixes the order: distortions come before events, and neither is attempted
  // once an earlier group has failed.
  return gbGearModifiers != nullptr && CreateDistortionsGroup(container) != nullptr &&
         CreateEventsGroup(container) != nullptr;
}
