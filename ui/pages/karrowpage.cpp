/*
 * Lays out the page that edits an arrow's shape: properties, parameters, distortions and events
 * groups in one container. Each parameter row joins an edit to the creator's range for it, a
 * setter that writes the value and a getter that reads it back from the parameter block, so a new
 * parameter needs all three. The groups are made in that order, and the first one that fails ends
 * the build.
 */
#include "ui/pages/karrowpage.h"

#include "ui/controls/kgroupboxcontainer.h"

using Arrow = KGeometryResourceArrowCreator;
using ArrowBlock = KGeometryResourceArrowCreatorParameters;

bool KArrowPage::Build() {
  KGroupBoxContainer* container = CreateGroupContainer(500);
  // This group is only tested for null here, while the parameters group is also kept in a public
  // field.
  if (CreatePropertiesGroup(container, "Arrow") == nullptr) {
    return false;
  }
  // The captions are wider, so that "Head length" shows whole.
  gbArrowParameters = OwnGroup(
      container, "gbArrowParameters", "Parameters", 180,
      {KPageRow::Float("Length", "edtArrowLength")
           .Widths(80, 56)
           .Range(Arrow::LengthRange)
           .Bind(Field(&Arrow::SetLength, [](const ArrowBlock& p) { return p.Length; })),
       KPageRow::Int("Alfa", "edtArrowAlfa")
           .Widths(80, 56)
           .Range(Arrow::AlfaRange)
           .Bind(Field(&Arrow::SetAlfa, [](const ArrowBlock& p) { return p.Alfa; })),
       // The edit offers fewer segments than the arrow keeps (1 to 100).
       KPageRow::Int("Segments", "edtArrowSegments")
           .Widths(80, 56)
           .Range(Arrow::SegmentsRange)
           .Bind(Field(&Arrow::SetSegments, [](const ArrowBlock& p) { return p.Segments; })),
       KPageRow::Float("Height", "edtArrowHeight")
           .Widths(80, 56)
           .Range(Arrow::HeightRange)
           .Bind(Field(&Arrow::SetHeight, [](const ArrowBlock& p) { return p.Height; })),
       KPageRow::Float("Width", "edtArrowWidth")
           .Widths(80, 56)
           .Range(Arrow::WidthRange)
           .Bind(Field(&Arrow::SetWidth, [](const ArrowBlock& p) { return p.Width; })),
       KPageRow::Float("Head length", "edtArrowHeadLength")
           .Widths(80, 56)
           .Range(Arrow::HeadLengthRange)
           .Bind(Field(&Arrow::SetHeadLength, [](const ArrowBlock& p) { return p.HeadLength; })),
       KPageRow::Float("Head Width", "edtArrowHeadWidth")
           .Widths(80, 56)
           .Range(Arrow::HeadWidthRange)
           .Bind(Field(&Arrow::SetHeadWidth, [](const ArrowBlock& p) { return p.HeadWidth; }))});
  // The && stops at the first null, so the later groups are tried only once the parameters group
  // exists.
  return gbArrowParameters != nullptr && CreateDistortionsGroup(container) != nullptr &&
         CreateEventsGroup(container) != nullptr;
}
