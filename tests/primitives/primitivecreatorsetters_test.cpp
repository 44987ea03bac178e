// The setters of the cylinder, torus, sphere, arrow, gear, extruded sphere
// and textured plane creators: every clamp, the undo step each committed
// change records, and the clamping of loaded values before a build.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

#include "creatortestsupport.h"
#include "primitives/kgeometryresourcearrowcreator.h"
#include "primitives/kgeometryresourcecylindercreator.h"
#include "primitives/kgeometryresourceextrudedspherecreator.h"
#include "primitives/kgeometryresourcegearcreator.h"
#include "primitives/kgeometryresourcespherecreator.h"
#include "primitives/kgeometryresourcetexturedplanecreator.h"
#include "primitives/kgeometryresourcetoruscreator.h"

namespace {

using CylinderCreator = KGeometryResourceCylinderCreator;
using CylinderBlock = KGeometryResourceCylinderCreatorParameters;
using TorusCreator = KGeometryResourceTorusCreator;
using TorusBlock = KGeometryResourceTorusCreatorParameters;
using SphereCreator = KGeometryResourceSphereCreator;
using SphereBlock = KGeometryResourceSphereCreatorParameters;
using ArrowCreator = KGeometryResourceArrowCreator;
using ArrowBlock = KGeometryResourceArrowCreatorParameters;
using GearCreator = KGeometryResourceGearCreator;
using GearBlock = KGeometryResourceGearCreatorParameters;
using ExtrudedSphereCreator = KGeometryResourceExtrudedSphereCreator;
using ExtrudedSphereBlock = KGeometryResourceExtrudedSphereCreatorParameters;
using TexturedPlaneCreator = KGeometryResourceTexturedPlaneCreator;
using TexturedPlaneBlock = KGeometryResourceTexturedPlaneCreatorParameters;

// One call of one setter and the value the block must hold afterwards. The creator types and field
// types differ from row to row, so the typed calls are hidden in std::function members that take
// the base creator, and values are compared as double. A bool becomes 0 or 1, and an int or float
// converts without loss.
struct SetterCase {
  // Becomes the test name unchanged, so it must be unique and consist of letters, digits and
  // underscores.
  std::string name;
  int type;
  // The bool is the commit flag passed on to the setter.
  std::function<void(KGeometryResourceBaseCreator*, bool)> set;
  // Reads the field from the parameter block and not through a getter, so it sees what was really
  // stored.
  std::function<double(KGeometryResourceBaseCreator*)> get;
  double expected;
  // Sets the field to a value other than the expected one first, for a
  // clamp whose result is the default.
  std::function<void(KGeometryResourceBaseCreator*)> prepare;
};

// Makes GoogleTest print the case name; the struct holds std::function members, which would
// otherwise appear as raw bytes.
void PrintTo(const SetterCase& c, std::ostream* os) { *os << c.name; }

// Builds a row from a pointer to the setter and a pointer to the field it writes. V is deduced
// from the setter and from the input, and the two must agree: a float setter needs -1.0f, as -1
// would not compile. The type id is not tied to C by the compiler, so a row that pairs them
// wrongly fails only at run time, when the cast gives null.
template <class C, class V, class B, class F>
SetterCase Setter(const char* name, int type, void (C::*setter)(V, bool), V input, F B::*field,
                  double expected) {
  // The lambdas capture the member pointers and the input by value, because the rows live in a
  // static table long after this call has returned.
  return {name,
          type,
          [setter, input](KGeometryResourceBaseCreator* creator, bool commit) {
            (dynamic_cast<C*>(creator)->*setter)(input, commit);
          },
          [field](KGeometryResourceBaseCreator* creator) {
            return static_cast<double>(dynamic_cast<C*>(creator)->GetParameters().*field);
          },
          expected,
          nullptr};
}

// The form for a clamp that ends on the default, told from the first by its additional argument.
// TorusFilledAxis1 sends 0 and expects 1, which a new torus already has; starting from 3 makes the
// step from 3 to 1 visible.
template <class C, class V, class B, class F>
SetterCase Setter(const char* name, int type, void (C::*setter)(V, bool), V start, V input,
                  F B::*field, double expected) {
  // Everything but the preparation is the same as in the shorter form, so the row is built there
  // and completed here.
  SetterCase c = Setter(name, type, setter, input, field, expected);
  // Commits the start value, which leaves an undo step behind; the test clears the history after
  // calling this.
  c.prepare = [setter, start](KGeometryResourceBaseCreator* creator) {
    (dynamic_cast<C*>(creator)->*setter)(start, true);
  };
  // Rows built by the shorter form keep a null prepare, which the test checks before calling it.
  return c;
}

// NaN makes every ordered comparison false, so a clamp of the form "if value < minimum" would let
// it through. The cases that use it expect the minimum, 0.001.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Every setter once, with a value that its clamp changes where it has one.
const SetterCase kSetters[] = {
    Setter("CylinderRadius", CreatorTypeCylinder, &CylinderCreator::SetRadius, -1.0f,
           &CylinderBlock::Radius, 0.001),
    Setter("CylinderRadiusNaN", CreatorTypeCylinder, &CylinderCreator::SetRadius, kNaN,
           &CylinderBlock::Radius, 0.001),
    Setter("CylinderHeight", CreatorTypeCylinder, &CylinderCreator::SetHeight, 0.0f,
           &CylinderBlock::Height, 0.001),
    Setter("CylinderSidesLow", CreatorTypeCylinder, &CylinderCreator::SetSides, 2,
           &CylinderBlock::Sides, 3),
    Setter("CylinderSidesHigh", CreatorTypeCylinder, &CylinderCreator::SetSides, 101,
           &CylinderBlock::Sides, 100),
    Setter("CylinderVerticalLines", CreatorTypeCylinder, &CylinderCreator::SetVerticalLines, false,
           &CylinderBlock::VerticalLines, 0),
    Setter("CylinderSlicing", CreatorTypeCylinder, &CylinderCreator::SetSlicing, true,
           &CylinderBlock::Slicing, 1),
    Setter("CylinderAngleHigh", CreatorTypeCylinder, &CylinderCreator::SetAngle, 400.0f,
           &CylinderBlock::Angle, 359),
    Setter("CylinderAngleLow", CreatorTypeCylinder, &CylinderCreator::SetAngle, -10.0f,
           &CylinderBlock::Angle, 0),

    Setter("TorusRadius1", CreatorTypeTorus, &TorusCreator::SetRadius1, 0.0f, &TorusBlock::Radius1,
           0.001),
    Setter("TorusRadius2", CreatorTypeTorus, &TorusCreator::SetRadius2, -3.0f, &TorusBlock::Radius2,
           0.001),
    Setter("TorusSides1Low", CreatorTypeTorus, &TorusCreator::SetSides1, 0, &TorusBlock::Sides1, 3),
    Setter("TorusSides1High", CreatorTypeTorus, &TorusCreator::SetSides1, 500, &TorusBlock::Sides1,
           100),
    Setter("TorusSides2Low", CreatorTypeTorus, &TorusCreator::SetSides2, -7, &TorusBlock::Sides2,
           3),
    Setter("TorusSides2High", CreatorTypeTorus, &TorusCreator::SetSides2, 101, &TorusBlock::Sides2,
           100),
    Setter("TorusRadius1Lines", CreatorTypeTorus, &TorusCreator::SetRadius1Lines, false,
           &TorusBlock::Radius1Lines, 0),
    Setter("TorusRadius2Lines", CreatorTypeTorus, &TorusCreator::SetRadius2Lines, false,
           &TorusBlock::Radius2Lines, 0),
    Setter("TorusTiling", CreatorTypeTorus, &TorusCreator::SetTiling, true, &TorusBlock::Tiling, 1),
    Setter("TorusFilledAxis1", CreatorTypeTorus, &TorusCreator::SetFilledAxis1, 3, 0,
           &TorusBlock::FilledAxis1, 1),
    Setter("TorusFilledAxis2", CreatorTypeTorus, &TorusCreator::SetFilledAxis2, 3, -4,
           &TorusBlock::FilledAxis2, 1),
    Setter("TorusFilledAxis1Kept", CreatorTypeTorus, &TorusCreator::SetFilledAxis1, 4,
           &TorusBlock::FilledAxis1, 4),
    Setter("TorusEmptyAxis1", CreatorTypeTorus, &TorusCreator::SetEmptyAxis1, -1,
           &TorusBlock::EmptyAxis1, 0),
    Setter("TorusEmptyAxis2", CreatorTypeTorus, &TorusCreator::SetEmptyAxis2, -1,
           &TorusBlock::EmptyAxis2, 0),
    Setter("TorusOffsetAxis1", CreatorTypeTorus, &TorusCreator::SetOffsetAxis1, 3,
           &TorusBlock::OffsetAxis1, 3),
    Setter("TorusOffsetAxis2", CreatorTypeTorus, &TorusCreator::SetOffsetAxis2, 2,
           &TorusBlock::OffsetAxis2, 2),
    Setter("TorusLogicalSum", CreatorTypeTorus, &TorusCreator::SetLogicalSum, 7,
           &TorusBlock::LogicalSum, 7),

    Setter("SphereRadius", CreatorTypeSphere, &SphereCreator::SetRadius, -2.0f,
           &SphereBlock::Radius, 0.001),
    Setter("SphereSidesLow", CreatorTypeSphere, &SphereCreator::SetSides, 1, &SphereBlock::Sides,
           3),
    Setter("SphereSidesHigh", CreatorTypeSphere, &SphereCreator::SetSides, 1000,
           &SphereBlock::Sides, 100),
    Setter("SphereVerticalLines", CreatorTypeSphere, &SphereCreator::SetVerticalLines, false,
           &SphereBlock::VerticalLines, 0),
    Setter("SphereHorizontalLines", CreatorTypeSphere, &SphereCreator::SetHorizontalLines, false,
           &SphereBlock::HorizontalLines, 0),
    Setter("SphereEmptyPole", CreatorTypeSphere, &SphereCreator::SetEmptyPole, true,
           &SphereBlock::EmptyPole, 1),
    Setter("SphereTiling", CreatorTypeSphere, &SphereCreator::SetTiling, true, &SphereBlock::Tiling,
           1),
    Setter("SphereFilledAxis1", CreatorTypeSphere, &SphereCreator::SetFilledAxis1, 3,
           &SphereBlock::FilledAxis1, 3),
    Setter("SphereFilledAxis2", CreatorTypeSphere, &SphereCreator::SetFilledAxis2, 2, -1,
           &SphereBlock::FilledAxis2, 1),
    Setter("SphereEmptyAxis1", CreatorTypeSphere, &SphereCreator::SetEmptyAxis1, -5,
           &SphereBlock::EmptyAxis1, 0),
    Setter("SphereEmptyAxis2", CreatorTypeSphere, &SphereCreator::SetEmptyAxis2, 2,
           &SphereBlock::EmptyAxis2, 2),
    Setter("SphereOffsetAxis1", CreatorTypeSphere, &SphereCreator::SetOffsetAxis1, 4, -5,
           &SphereBlock::OffsetAxis1, 0),
    Setter("SphereOffsetAxis1Kept", CreatorTypeSphere, &SphereCreator::SetOffsetAxis1, 5,
           &SphereBlock::OffsetAxis1, 5),
    Setter("SphereOffsetAxis2", CreatorTypeSphere, &SphereCreator::SetOffsetAxis2, 1,
           &SphereBlock::OffsetAxis2, 1),
    Setter("SphereLogicalSum", CreatorTypeSphere, &SphereCreator::SetLogicalSum, 0,
           &SphereBlock::LogicalSum, 0),

    Setter("ArrowAlfaHigh", CreatorTypeArrow, &ArrowCreator::SetAlfa, 400, &ArrowBlock::Alfa, 360),
    Setter("ArrowAlfaLow", CreatorTypeArrow, &ArrowCreator::SetAlfa, -400, &ArrowBlock::Alfa, -360),
    Setter("ArrowSegmentsLow", CreatorTypeArrow, &ArrowCreator::SetSegments, 0,
           &ArrowBlock::Segments, 1),
    Setter("ArrowSegmentsHigh", CreatorTypeArrow, &ArrowCreator::SetSegments, 101,
           &ArrowBlock::Segments, 100),
    Setter("ArrowLength", CreatorTypeArrow, &ArrowCreator::SetLength, 0.0f, &ArrowBlock::Length,
           0.001),
    Setter("ArrowWidthOverHead", CreatorTypeArrow, &ArrowCreator::SetWidth, 1.0f,
           &ArrowBlock::Width, 0.8f - 0.001f),
    Setter("ArrowWidthAtHead", CreatorTypeArrow, &ArrowCreator::SetWidth, 0.8f, &ArrowBlock::Width,
           0.8f),
    Setter("ArrowWidthLow", CreatorTypeArrow, &ArrowCreator::SetWidth, -1.0f, &ArrowBlock::Width,
           0.001),
    Setter("ArrowHeight", CreatorTypeArrow, &ArrowCreator::SetHeight, -1.0f, &ArrowBlock::Height,
           0.001),
    Setter("ArrowHeadWidthUnderShaft", CreatorTypeArrow, &ArrowCreator::SetHeadWidth, 0.1f,
           &ArrowBlock::HeadWidth, 0.2f + 0.001f),
    Setter("ArrowHeadWidthAtShaft", CreatorTypeArrow, &ArrowCreator::SetHeadWidth, 0.2f,
           &ArrowBlock::HeadWidth, 0.2f),
    Setter("ArrowHeadLength", CreatorTypeArrow, &ArrowCreator::SetHeadLength, 0.0f,
           &ArrowBlock::HeadLength, 0.001),

    Setter("GearTeethLow", CreatorTypeGear, &GearCreator::SetTeeth, 2, &GearBlock::Teeth, 3),
    Setter("GearTeethHigh", CreatorTypeGear, &GearCreator::SetTeeth, 60, &GearBlock::Teeth, 50),
    Setter("GearTeethHeight", CreatorTypeGear, &GearCreator::SetTeethHeight, 0.0f,
           &GearBlock::TeethHeight, 0.001),
    Setter("GearInternalAtExternal", CreatorTypeGear, &GearCreator::SetInternalRadius, 1.0f,
           &GearBlock::InternalRadius, 1.0f - 0.001f),
    Setter("GearInternalLow", CreatorTypeGear, &GearCreator::SetInternalRadius, -1.0f,
           &GearBlock::InternalRadius, 0.001),
    Setter("GearExternalAtInternal", CreatorTypeGear, &GearCreator::SetExternalRadius, 0.5f,
           &GearBlock::ExternalRadius, 0.5f + 0.001f),
    Setter("GearExternalLow", CreatorTypeGear, &GearCreator::SetExternalRadius, 0.0f,
           &GearBlock::ExternalRadius, 0.001),
    Setter("GearBaseHigh", CreatorTypeGear, &GearCreator::SetBase, 1.5f, &GearBlock::Base, 1),
    Setter("GearBaseLow", CreatorTypeGear, &GearCreator::SetBase, -0.5f, &GearBlock::Base, 0),
    Setter("GearTwistHigh", CreatorTypeGear, &GearCreator::SetTwist, 200, &GearBlock::Twist, 180),
    Setter("GearTwistLow", CreatorTypeGear, &GearCreator::SetTwist, 20, -1, &GearBlock::Twist, 0),
    Setter("GearTwistKept", CreatorTypeGear, &GearCreator::SetTwist, 45, &GearBlock::Twist, 45),
    Setter("GearTaper", CreatorTypeGear, &GearCreator::SetTaper, 1.0f, -1.0f, &GearBlock::Taper, 0),
    Setter("GearTaperKept", CreatorTypeGear, &GearCreator::SetTaper, 2.5f, &GearBlock::Taper, 2.5),
    Setter("GearHeight", CreatorTypeGear, &GearCreator::SetHeight, 0.0f, &GearBlock::Height, 0.001),
    Setter("GearSegmentsLow", CreatorTypeGear, &GearCreator::SetSegments, 5, 0,
           &GearBlock::Segments, 1),
    Setter("GearSegmentsHigh", CreatorTypeGear, &GearCreator::SetSegments, 51, &GearBlock::Segments,
           50),

    Setter("ExtrudedSphereRadius", CreatorTypeExtrudedSphere, &ExtrudedSphereCreator::SetRadius,
           0.0f, &ExtrudedSphereBlock::Radius, 0.001),
    Setter("ExtrudedSphereSidesLow", CreatorTypeExtrudedSphere, &ExtrudedSphereCreator::SetSides, 3,
           &ExtrudedSphereBlock::Sides, 5),
    Setter("ExtrudedSphereSidesHigh", CreatorTypeExtrudedSphere, &ExtrudedSphereCreator::SetSides,
           200, &ExtrudedSphereBlock::Sides, 100),
    Setter("ExtrudedSphereInsideSphere", CreatorTypeExtrudedSphere,
           &ExtrudedSphereCreator::SetInsideSphere, true, &ExtrudedSphereBlock::InsideSphere, 1),
    Setter("ExtrudedSphereBaseFaces", CreatorTypeExtrudedSphere,
           &ExtrudedSphereCreator::SetBaseFaces, false, &ExtrudedSphereBlock::BaseFaces, 0),
    Setter("ExtrudedSphereBottomAndTop", CreatorTypeExtrudedSphere,
           &ExtrudedSphereCreator::SetBottomAndTop, false, &ExtrudedSphereBlock::BottomAndTop, 0),
    Setter("ExtrudedSphereAllLines", CreatorTypeExtrudedSphere, &ExtrudedSphereCreator::SetAllLines,
           false, &ExtrudedSphereBlock::AllLines, 0),
    Setter("ExtrudedSphereBaseSizeLow", CreatorTypeExtrudedSphere,
           &ExtrudedSphereCreator::SetBaseSize, -5.0f, &ExtrudedSphereBlock::BaseSize, 0.001),
    Setter("ExtrudedSphereBaseSizeHigh", CreatorTypeExtrudedSphere,
           &ExtrudedSphereCreator::SetBaseSize, 150.0f, &ExtrudedSphereBlock::BaseSize, 100),
    Setter("ExtrudedSphereTopSizeLow", CreatorTypeExtrudedSphere,
           &ExtrudedSphereCreator::SetTopSize, -5.0f, &ExtrudedSphereBlock::TopSize, 0),
    Setter("ExtrudedSphereTopSizeHigh", CreatorTypeExtrudedSphere,
           &ExtrudedSphereCreator::SetTopSize, 101.0f, &ExtrudedSphereBlock::TopSize, 100),
    Setter("ExtrudedSphereNearDistance", CreatorTypeExtrudedSphere,
           &ExtrudedSphereCreator::SetNearDistance, -1.0f, &ExtrudedSphereBlock::NearDistance, 0),
    Setter("ExtrudedSphereFarDistance", CreatorTypeExtrudedSphere,
           &ExtrudedSphereCreator::SetFarDistance, -1.0f, &ExtrudedSphereBlock::FarDistance, 0),

    Setter("TexturedPlaneWidth", CreatorTypeTexturedPlane, &TexturedPlaneCreator::SetWidth, -1.0f,
           &TexturedPlaneBlock::Width, 0.001),
    Setter("TexturedPlaneHeight", CreatorTypeTexturedPlane, &TexturedPlaneCreator::SetHeight, 0.0f,
           &TexturedPlaneBlock::Height, 0.001),
    Setter("TexturedPlaneWidthSegmentsLow", CreatorTypeTexturedPlane,
           &TexturedPlaneCreator::SetWidthSegments, 0, &TexturedPlaneBlock::WidthSegments, 1),
    Setter("TexturedPlaneWidthSegmentsHigh", CreatorTypeTexturedPlane,
           &TexturedPlaneCreator::SetWidthSegments, 500, &TexturedPlaneBlock::WidthSegments, 100),
    Setter("TexturedPlaneHeightSegmentsLow", CreatorTypeTexturedPlane,
           &TexturedPlaneCreator::SetHeightSegments, -3, &TexturedPlaneBlock::HeightSegments, 1),
    Setter("TexturedPlaneHeightSegmentsHigh", CreatorTypeTexturedPlane,
           &TexturedPlaneCreator::SetHeightSegments, 101, &TexturedPlaneBlock::HeightSegments, 100),
    Setter("TexturedPlaneLinesMode", CreatorTypeTexturedPlane, &TexturedPlaneCreator::SetLinesMode,
           2, &TexturedPlaneBlock::LinesMode, 2),
    Setter("TexturedPlaneTextureId", CreatorTypeTexturedPlane, &TexturedPlaneCreator::SetTextureId,
           42, &TexturedPlaneBlock::TextureId, 42),
};

// Holds no state; a test gets its setter row from GetParam and works in a CreatorWorld of its own,
// whose history therefore starts without steps from other rows.
class PrimitiveSetters : public ::testing::TestWithParam<SetterCase> {};

// Follows one committed change through its life: clamp and store, undo, redo, and the same commit
// once more. For CylinderSidesHigh the input is 101, the stored value 100, undo brings back the
// default, redo gives 100 again, and the repeated 101 must add no step.
TEST_P(PrimitiveSetters, ClampsStoresAndRecordsOneUndoStep) {
  const SetterCase& c = GetParam();
  CreatorWorld world;
  // The setter functions take the base creator, and Of finds it from the resource. Null is ruled
  // out before the first use.
  KGeometryResourceBaseCreator* creator = KGeometryResourceBaseCreator::Of(world.Make(c.type));
  ASSERT_NE(creator, nullptr);
  // Only rows whose expected value is also the default have a preparation.
  if (c.prepare) {
    c.prepare(creator);
    // Removes the step recorded by the preparation, so that the count of one below belongs to the
    // setter under test alone.
    world.history.Clear();
  }
  // Read after the preparation, because this is the value undo has to restore.
  const double before = c.get(creator);
  // If the value were already the expected one, a setter that did nothing would pass, and there
  // would be no change to record in the history.
  ASSERT_NE(before, c.expected) << "the case must change the value";

  c.set(creator, true);
  // The tolerance absorbs the difference between float and double: 0.001f widened to double is off
  // by about 5e-11. It also leaves room for rounding in limits derived from another field, such as
  // 0.8f - 0.001f for an arrow shaft wider than its head.
  EXPECT_NEAR(c.get(creator), c.expected, 1e-7);
  // Exactly one step: none would make the change impossible to undo, and two would make the user
  // undo twice. Rows without a preparation never clear the history, so creating the resource must
  // not record a step either.
  EXPECT_EQ(world.history.GetUndoCount(), 1u);

  ASSERT_TRUE(world.history.Undo());
  // Compared exactly, since undo has to bring back the stored value itself and not recompute it.
  EXPECT_EQ(c.get(creator), before);
  ASSERT_TRUE(world.history.Redo());
  // Redo has to restore the clamped value, not the raw input of the setter.
  EXPECT_NEAR(c.get(creator), c.expected, 1e-7);

  // Committing the value already in force records nothing more.
  c.set(creator, true);
  // In a row such as TorusSides1High the input 500 still differs from the stored 100, so the test
  // for a change has to use the clamped value. After the redo the count is one again, which makes
  // one the right number here.
  EXPECT_EQ(world.history.GetUndoCount(), 1u);
}

// Runs the test above once for each row of kSetters, so a new setter needs only a new row.
INSTANTIATE_TEST_SUITE_P(Creators, PrimitiveSetters, ::testing::ValuesIn(kSetters),
                         [](const ::testing::TestParamInfo<SetterCase>& info) {
                           // The name is taken as it stands, giving for example
                           // Creators/PrimitiveSetters.ClampsStoresAndRecordsOneUndoStep/GearTaper.
                           return info.param.name;
                         });

// A stored block with values no setter allows, and the block the setters
// would have made of it.
struct LoadedCase {
  // Used as the test name, so a creator with two rows needs two names, as with Sphere and
  // SphereTiled.
  std::string name;
  int type;
  // Both functions replace only the fields they name and leave the rest at the defaults of a new
  // creator, so the two blocks differ just in the values that have to be clamped.
  std::function<void(KGeometryResourceBaseCreator*)> outOfRange;
  std::function<void(KGeometryResourceBaseCreator*)> clamped;
};

// Turns a change of a typed block into a function on the base creator. C has to be written out by
// the caller, because it appears in the parameter only as C::Block, from which the compiler cannot
// deduce it.
template <class C>
std::function<void(KGeometryResourceBaseCreator*)> WithBlock(
    std::function<void(typename C::Block&)> change) {
  // Captures the change by value, since the returned function is kept in the table and called much
  // later.
  return [change](KGeometryResourceBaseCreator* creator) {
    auto* typed = dynamic_cast<C*>(creator);
    // Works on a copy, so fields that the change does not mention go back with the values they
    // had.
    typename C::Block block = typed->GetParameters();
    change(block);
    // Puts the block in as a whole instead of going through the setters, whose clamps would alter
    // the values this table is about.
    typed->ExchangeParameters(block);
  };
}

const LoadedCase kLoaded[] = {
    {"Cylinder", CreatorTypeCylinder, WithBlock<CylinderCreator>([](CylinderBlock& b) {
       // Covers a count too low, a negative radius, a height that is not a number and an angle
       // beyond the range. Their counterparts in the next block are 3, 0.001, 0.001 and 359.
       b.Sides = 0;
       b.Radius = -1.0f;
       b.Height = kNaN;
       // A legal value, equal in both blocks: a difference here would compare two different
       // shapes.
       b.Slicing = true;
       b.Angle = 720.0f;
     }),
     WithBlock<CylinderCreator>([](CylinderBlock& b) {
       b.Sides = 3;
       b.Radius = 0.001f;
       b.Height = 0.001f;
       b.Slicing = true;
       b.Angle = 359.0f;
     })},
    {"TorusTiled", CreatorTypeTorus, WithBlock<TorusCreator>([](TorusBlock& b) {
       // The two side counts leave the range 3 to 100 at opposite ends, so both limits are tested
       // in one build.
       b.Sides1 = -5;
       b.Sides2 = 1000;
       b.Radius2 = 0.0f;
       b.Tiling = true;
       // The pattern numbers have lower limits of their own: a filled run is at least 1, an empty
       // run and an offset at least 0. The block below therefore has 1, 0 and 0 for the stored 0,
       // -1 and -3.
       b.FilledAxis1 = 0;
       b.EmptyAxis2 = -1;
       b.OffsetAxis1 = -3;
     }),
     WithBlock<TorusCreator>([](TorusBlock& b) {
       b.Sides1 = 3;
       b.Sides2 = 100;
       b.Radius2 = 0.001f;
       b.Tiling = true;
       b.FilledAxis1 = 1;
       b.EmptyAxis2 = 0;
       b.OffsetAxis1 = 0;
     })},
    {"Sphere", CreatorTypeSphere, WithBlock<SphereCreator>([](SphereBlock& b) {
       // Tiling stays at its default, off, so this row builds the plain sphere; the next row
       // clamps the pattern fields with tiling on.
       b.Sides = 0;
       b.Radius = -4.0f;
     }),
     WithBlock<SphereCreator>([](SphereBlock& b) {
       b.Sides = 3;
       b.Radius = 0.001f;
     })},
    {"SphereTiled", CreatorTypeSphere, WithBlock<SphereCreator>([](SphereBlock& b) {
       // A count far above the limit becomes 100, the filled run of -2 becomes 1 and the empty run
       // of -9 becomes 0.
       b.Sides = 1000;
       b.Tiling = true;
       b.FilledAxis2 = -2;
       b.EmptyAxis1 = -9;
     }),
     WithBlock<SphereCreator>([](SphereBlock& b) {
       b.Sides = 100;
       b.Tiling = true;
       b.FilledAxis2 = 1;
       b.EmptyAxis1 = 0;
     })},
    {"Arrow", CreatorTypeArrow, WithBlock<ArrowCreator>([](ArrowBlock& b) {
       b.Segments = 0;
       b.Alfa = 1000;
       // In range by itself, but wider than the default head of 0.8, so the conflict lies between
       // two fields and not in one number.
       b.Width = 5.0f;
       b.HeadLength = -1.0f;
     }),
     WithBlock<ArrowCreator>([](ArrowBlock& b) {
       b.Segments = 1;
       b.Alfa = 360;
       b.Width = 5.0f;
       // For a loaded block the head gives way: the shaft keeps 5.0 and the head grows to 5.001.
       // SetWidth resolves the same conflict the other way and trims the shaft to just under the
       // head, so the two rules must not be merged.
       b.HeadWidth = 5.001f;
       b.HeadLength = 0.001f;
     })},
    {"Gear", CreatorTypeGear, WithBlock<GearCreator>([](GearBlock& b) {
       b.Teeth = 0;
       b.Segments = -1;
       // Larger than the default external radius of 1.0, which this block leaves untouched.
       b.InternalRadius = 2.0f;
       b.Base = 3.0f;
       b.Twist = -9;
       b.Taper = -2.0f;
     }),
     WithBlock<GearCreator>([](GearBlock& b) {
       b.Teeth = 3;
       b.Segments = 1;
       b.InternalRadius = 2.0f;
       // The external radius is raised to 0.001 above the internal one, which stays at 2.0.
       // SetInternalRadius would instead have lowered the internal radius, to 0.999 with an
       // external radius of 1.0.
       b.ExternalRadius = 2.001f;
       b.Base = 1.0f;
       b.Twist = 0;
       b.Taper = 0.0f;
     })},
    {"ExtrudedSphere", CreatorTypeExtrudedSphere,
     WithBlock<ExtrudedSphereCreator>([](ExtrudedSphereBlock& b) {
       // This creator needs at least 5 sides, where the cylinder, torus and sphere accept 3.
       b.Sides = 2;
       b.InsideSphere = true;
       b.BaseSize = -5.0f;
       b.TopSize = 500.0f;
       b.FarDistance = -1.0f;
     }),
     WithBlock<ExtrudedSphereCreator>([](ExtrudedSphereBlock& b) {
       b.Sides = 5;
       b.InsideSphere = true;
       // The lower limits of the two sizes differ: the base must keep a positive size of 0.001,
       // while the top may shrink to 0, as the setter cases show. Both end at 100.
       b.BaseSize = 0.001f;
       b.TopSize = 100.0f;
       b.FarDistance = 0.0f;
     })},
    {"TexturedPlane", CreatorTypeTexturedPlane,
     WithBlock<TexturedPlaneCreator>([](TexturedPlaneBlock& b) {
       // Zero and a negative number of segments both have to become 1, and the negative width
       // becomes 0.001.
       b.WidthSegments = 0;
       b.HeightSegments = -4;
       b.Width = -2.0f;
     }),
     WithBlock<TexturedPlaneCreator>([](TexturedPlaneBlock& b) {
       b.WidthSegments = 1;
       b.HeightSegments = 1;
       b.Width = 0.001f;
     })},
};

// Positions, corners, edge flags, shading flags and texture coordinates.
std::string Describe(const KGeometryResource& mesh) {
  // Text makes two meshes comparable with a single string comparison. The stream writes
  // floating-point numbers with its default of six significant digits, so differences beyond those
  // do not count.
  std::ostringstream text;
  // Vertices are written in stored order, one per line; the same points in another order give a
  // different text.
  for (const KVertex& v : mesh.Vertices)
    text << v.Position.x << ' ' << v.Position.y << ' ' << v.Position.z << '\n';
  // Faces follow surface by surface, with their corner indices first. The int conversions print
  // the edge flags as digits, since a flag of a character type would otherwise be written as a raw
  // character. Of the texture coordinates, u of the first corner and v of the third are included.
  for (const auto& surface : mesh.Surfaces)
    for (const KFace& f : surface->Faces)
      text << f.a << ' ' << f.b << ' ' << f.c << ' ' << int{f.EdgeFlags[0]} << int{f.EdgeFlags[1]}
           << int{f.EdgeFlags[2]} << ' ' << f.ShadingFlags << ' ' << f.uv[0].u << ' ' << f.uv[2].v
           << '\n';
  // Line breaks keep the elements apart, so in a failure report the first differing line points at
  // the vertex or face concerned.
  return text.str();
}

// Prints the row by its name in failure messages, as for the setter cases.
void PrintTo(const LoadedCase& c, std::ostream* os) { *os << c.name; }

// Stateless like the setter fixture; the resources compared in a test share one world, created in
// the test itself.
class LoadedBlocks : public ::testing::TestWithParam<LoadedCase> {};

// Sends an out-of-range block through saving, loading and building, and compares the mesh with one
// built from values already in range. Clamping has to happen for the build only: the parameters in
// the creator must come out of it as they were stored.
TEST_P(LoadedBlocks, BuildAsClampedAndKeepTheStoredValues) {
  const LoadedCase& c = GetParam();
  CreatorWorld world;
  KGeometryResource* source = world.Make(c.type);
  c.outOfRange(KGeometryResourceBaseCreator::Of(source));
  // Saved before any build, so these bytes are the reference for what loading and building must
  // preserve.
  const std::string stored = CreatorBody(source->Creator.get());

  KGeometryResource* loaded = world.Make(c.type);
  std::istringstream in(stored);
  // LoadData has to accept the values although no setter would; refusing them would make a
  // document with such a block unreadable.
  ASSERT_TRUE(loaded->Creator->LoadData(in, static_cast<int>(stored.size())));
  ASSERT_TRUE(loaded->Creator->Create());
  // Create must clamp a copy and not the block itself, or opening and saving a document would
  // change it. Comparing bytes also works for the NaN height of the cylinder, which would be
  // unequal to itself as a number.
  EXPECT_EQ(Hex(CreatorBody(loaded->Creator.get())), Hex(stored));

  KGeometryResource* expected = world.Make(c.type);
  c.clamped(KGeometryResourceBaseCreator::Of(expected));
  ASSERT_TRUE(expected->Creator->Create());
  // Two empty meshes would be equal as well, so the expected one must have faces for the
  // comparisons below to mean anything.
  ASSERT_GT(FaceCount(*expected), 0);
  // The counts are compared before the full text because a wrong number of sides or segments is
  // easier to recognise from them.
  EXPECT_EQ(VertexCount(*loaded), VertexCount(*expected));
  EXPECT_EQ(FaceCount(*loaded), FaceCount(*expected));
  // Equal counts do not reveal a wrong radius or angle; only the positions in the description do.
  EXPECT_EQ(Describe(*loaded), Describe(*expected));
}

// Runs the comparison once per row of kLoaded. The prefix Creators can be used again because the
// suite name keeps the tests apart from those of PrimitiveSetters.
INSTANTIATE_TEST_SUITE_P(Creators, LoadedBlocks, ::testing::ValuesIn(kLoaded),
                         [](const ::testing::TestParamInfo<LoadedCase>& info) {
                           // Must stay unique within kLoaded, as GoogleTest rejects a repeated
                           // name.
                           return info.param.name;
                         });

}  // namespace
