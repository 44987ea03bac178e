/*
 * Builds the extruded sphere's page from tables of rows, in the order properties, sphere, boxes,
 * distortions and events. A row names its control, gives its range or size and binds it to a
 * setter of the creator and a reader of the same field in its parameter block. Refreshing and
 * editing go through these bindings, so the page needs no handlers of its own.
 */
#include "ui/pages/kextrudedspherepage.h"

#include "ui/controls/kgroupboxcontainer.h"

using Sphere = KGeometryResourceExtrudedSphereCreator;
using SphereBlock = KGeometryResourceExtrudedSphereCreatorParameters;

// Returns false as soon as one group cannot be made, leaving the later ones unbuilt.
bool KExtrudedSpherePage::Build() {
  KGroupBoxContainer* container = CreateGroupContainer(500);
  if (CreatePropertiesGroup(container, "Ext.Sphere") == nullptr) {
    return false;
  }
  // The setter and the lambda of a row must name the same field, or the control would show one
  // value and change another. "All lines" is bound with LinesField where the other rows use Field,
  // so a copied row needs the right one of the two.
  gbExtrudedSphereParameters =
      OwnGroup(container, "gbExtrudedSphereParameters", "Parameters", 180,
               {KPageRow::Float("Radius", "edtExtrudedSphereRadius")
                    .Widths(70, 60)
                    .Range(Sphere::RadiusRange)
                    .Bind(Field(&Sphere::SetRadius, [](const SphereBlock& p) { return p.Radius; })),
                // The edit offers fewer sides than the sphere keeps (5 to 100).
                KPageRow::Int("Sides", "edtExtrudedSphereSides")
                    .Range(Sphere::SidesRange)
                    .Bind(Field(&Sphere::SetSides, [](const SphereBlock& p) { return p.Sides; })),
                KPageRow::Check("Inside sphere", "cbExtrudedSphereInside")
                    .AtLeft(45)
                    .Width(130)
                    .Bind(Field(&Sphere::SetInsideSphere,
                                [](const SphereBlock& p) { return p.InsideSphere; })),
                KPageRow::Check("Bottom and top", "cbExtrudedSphereBottomAndTop")
                    .AtLeft(45)
                    .Width(130)
                    .Bind(Field(&Sphere::SetBottomAndTop,
                                [](const SphereBlock& p) { return p.BottomAndTop; })),
                KPageRow::Check("All lines", "cbExtrudedSphereAllLines")
                    .AtLeft(45)
                    .Width(130)
                    .Bind(LinesField(&Sphere::SetAllLines,
                                     [](const SphereBlock& p) { return p.AllLines; }))});
  // The boxes' group is not tried without this one.
  if (gbExtrudedSphereParameters == nullptr) {
    return false;
  }
  // The boxes' captions are wider, so that "Near distance" shows whole.
  gbExtrudedSphereBoxes = OwnGroup(
      container, "gbExtrudedSphereBoxes", "Extruded boxes", 190,
      {KPageRow::Float("Base size", "edtExtrudedSphereBaseSize")
           .Widths(90, 56)
           .Range(Sphere::BaseSizeRange)
           .Bind(Field(&Sphere::SetBaseSize, [](const SphereBlock& p) { return p.BaseSize; })),
       KPageRow::Float("Top size", "edtExtrudedSphereTopSize")
           .Widths(90, 56)
           .Range(Sphere::TopSizeRange)
           .Bind(Field(&Sphere::SetTopSize, [](const SphereBlock& p) { return p.TopSize; })),
       KPageRow::Float("Near distance", "edtExtrudedSphereNearDistance")
           .Widths(90, 56)
           .Range(Sphere::NearDistanceRange)
           .Bind(Field(&Sphere::SetNearDistance,
                       [](const SphereBlock& p) { return p.NearDistance; })),
       KPageRow::Float("Far distance", "edtExtrudedSphereFarDistance")
           .Widths(90, 56)
           .Range(Sphere::FarDistanceRange)
           .Bind(
               Field(&Sphere::SetFarDistance, [](const SphereBlock& p) { return p.FarDistance; })),
       KPageRow::Check("Base faces", "cbExtrudedSphereBaseFaces")
           .AtLeft(45)
           .Width(130)
           .Bind(Field(&Sphere::SetBaseFaces, [](const SphereBlock& p) { return p.BaseFaces; }))});
  // The chain runs from left to right and stops at the first null, so the distortions are made
  // before the events, and the events group comes last on the page.
  return gbExtrudedSphereBoxes != nullptr && CreateDistortionsGroup(container) != nullptr &&
         CreateEventsGroup(container) != nullptr;
}
