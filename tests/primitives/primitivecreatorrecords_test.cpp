// The parameter records of the cylinder, torus, sphere, arrow, gear,
// extruded sphere and textured plane creators: exact bytes, round trips,
// short and long bodies, the version-0 form and failing writes.

#include <gtest/gtest.h>

#include <functional>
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
#include "support/logcapture.h"

namespace {

// Gives the creator of a resource as its concrete type T, so that a case can call that type's own
// setters. The cast yields null when the creator is absent or of another kind, and the change
// functions below use the result without a test, so the class named in As must belong to the type
// id of the same record.
template <class T>
T* As(KGeometryResource* resource) {
  return dynamic_cast<T*>(resource->Creator.get());
}

// One row of the table that drives the whole suite. Type, defaults, fields and change describe the
// same creator and must be edited together: a new field in a record needs new default bytes, a
// higher field count and a setter call in change.
struct RecordCase {
  // Serves twice: as the expected prefix of the logged error lines, and, without its first 17
  // characters, as the name of the test.
  const char* className;
  // The id handed to CreatorWorld::Make, which GetType must return again.
  int type;
  // The body of the default parameters.
  const char* defaults;
  // The number expected in the error line when the last field cannot be read, so 6 for the
  // cylinder stands for "(6)" at the end of the message.
  int fields;
  // Gives every field a value other than its default.
  std::function<void(KGeometryResource*)> change;
  // Bytes the version-0 record has after the chunk body's fields.
  int version0Extra;
};

const RecordCase kRecords[] = {
    {"KGeometryResourceCylinderCreator", CreatorTypeCylinder,
     "00 00 80 3F 00 00 00 40 14 00 00 00 01 00 00 00 34 43", 6,
     [](KGeometryResource* r) {
       auto* c = As<KGeometryResourceCylinderCreator>(r);
       c->SetRadius(1.5f, true);
       c->SetHeight(0.5f, true);
       c->SetSides(7, true);
       c->SetVerticalLines(false, true);
       c->SetSlicing(true, true);
       c->SetAngle(90.0f, true);
     },
     0},
    {"KGeometryResourceTorusCreator", CreatorTypeTorus,
     "00 00 80 3F 9A 99 99 3E 1E 00 00 00 0F 00 00 00 01 01 00 01 00 00 00 01 00 00 00 "
     "01 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00",
     14,
     [](KGeometryResource* r) {
       auto* c = As<KGeometryResourceTorusCreator>(r);
       // The setters between BeginUpdate and EndUpdate pass false, leaving the commit to
       // EndUpdate(true). The cylinder case above commits at every setter instead, so both ways of
       // changing a block feed the round trip.
       c->BeginUpdate();
       c->SetRadius1(2.0f, false);
       c->SetRadius2(0.5f, false);
       c->SetSides1(5, false);
       c->SetSides2(6, false);
       c->SetRadius1Lines(false, false);
       c->SetRadius2Lines(false, false);
       c->SetTiling(true, false);
       c->SetFilledAxis1(2, false);
       c->SetFilledAxis2(3, false);
       c->SetEmptyAxis1(4, false);
       c->SetEmptyAxis2(5, false);
       c->SetOffsetAxis1(6, false);
       c->SetOffsetAxis2(7, false);
       // A negative number here means the signed value has to survive saving and loading bit for
       // bit.
       c->SetLogicalSum(-3, false);
       c->EndUpdate(true);
     },
     0},
    {"KGeometryResourceSphereCreator", CreatorTypeSphere,
     "00 00 80 3F 1E 00 00 00 01 01 00 00 01 00 00 00 01 00 00 00 01 00 00 00 01 00 00 00 "
     "00 00 00 00 00 00 00 00 02 00 00 00",
     13,
     [](KGeometryResource* r) {
       auto* c = As<KGeometryResourceSphereCreator>(r);
       c->BeginUpdate();
       c->SetRadius(3.0f, false);
       c->SetSides(8, false);
       c->SetHorizontalLines(false, false);
       c->SetVerticalLines(false, false);
       c->SetEmptyPole(true, false);
       c->SetTiling(true, false);
       c->SetFilledAxis1(2, false);
       c->SetFilledAxis2(3, false);
       c->SetEmptyAxis1(4, false);
       c->SetEmptyAxis2(5, false);
       c->SetOffsetAxis1(6, false);
       c->SetOffsetAxis2(7, false);
       c->SetLogicalSum(1, false);
       c->EndUpdate(true);
     },
     0},
    {"KGeometryResourceArrowCreator", CreatorTypeArrow,
     "00 00 00 00 0A 00 00 00 00 00 80 40 CD CC 4C 3E CD CC 4C 3E CD CC 4C 3F 9A 99 19 3F", 7,
     [](KGeometryResource* r) {
       auto* c = As<KGeometryResourceArrowCreator>(r);
       c->SetAlfa(-45, true);
       c->SetSegments(3, true);
       c->SetLength(2.0f, true);
       // The head is widened before the shaft, because SetWidth limits the shaft by the head width
       // in force at that moment.
       c->SetHeadWidth(1.0f, true);
       c->SetWidth(0.3f, true);
       c->SetHeight(0.1f, true);
       c->SetHeadLength(0.4f, true);
     },
     0},
    {"KGeometryResourceGearCreator", CreatorTypeGear,
     "0A 00 00 00 00 00 80 3E 00 00 00 3F 00 00 80 3F 00 00 00 3F 00 00 00 00 00 00 00 00 "
     "00 00 80 3E 01 00 00 00",
     9,
     [](KGeometryResource* r) {
       auto* c = As<KGeometryResourceGearCreator>(r);
       c->SetTeeth(12, true);
       c->SetTeethHeight(0.1f, true);
       // The two radii limit each other. Both steps keep the internal radius below the external
       // one, 0.25 and then 2.0, so neither call is trimmed.
       c->SetInternalRadius(0.25f, true);
       c->SetExternalRadius(2.0f, true);
       c->SetBase(0.75f, true);
       c->SetTwist(30, true);
       c->SetTaper(0.5f, true);
       c->SetHeight(1.0f, true);
       c->SetSegments(4, true);
     },
     0},
    {"KGeometryResourceExtrudedSphereCreator", CreatorTypeExtrudedSphere,
     "00 00 00 3F 09 00 00 00 00 01 01 01 00 00 48 42 00 00 70 42 CD CC CC 3D 00 00 00 3F", 10,
     [](KGeometryResource* r) {
       auto* c = As<KGeometryResourceExtrudedSphereCreator>(r);
       c->SetRadius(1.0f, true);
       c->SetSides(6, true);
       c->SetInsideSphere(true, true);
       c->SetBaseFaces(false, true);
       c->SetBottomAndTop(false, true);
       c->SetAllLines(false, true);
       c->SetBaseSize(25.0f, true);
       c->SetTopSize(75.0f, true);
       c->SetNearDistance(0.2f, true);
       c->SetFarDistance(0.25f, true);
     },
     0},
    {"KGeometryResourceTexturedPlaneCreator", CreatorTypeTexturedPlane,
     "00 00 00 40 00 00 80 3F 03 00 00 00 02 00 00 00 00 00 00 00 00 00 00 00", 6,
     [](KGeometryResource* r) {
       auto* c = As<KGeometryResourceTexturedPlaneCreator>(r);
       c->SetWidth(4.0f, true);
       c->SetHeight(3.0f, true);
       c->SetWidthSegments(5, true);
       c->SetHeightSegments(6, true);
       c->SetLinesMode(1, true);
       c->SetTextureId(77, true);
     },
     1},
};

// GoogleTest finds this overload through the namespace of RecordCase and prints the class name for
// a failed case; without it the message would show the raw bytes of the struct.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.className; }

// Has no state of its own. A test takes its row from GetParam and builds a new CreatorWorld, so
// nothing carries over between rows or tests.
class PrimitiveRecords : public ::testing::TestWithParam<RecordCase> {};

// Pins the stored form itself. A round trip alone would still pass if writer and reader changed
// their field order together, but files saved earlier would no longer load.
TEST_P(PrimitiveRecords, DefaultsHaveTheirExactBytes) {
  CreatorWorld world;
  KGeometryResource* resource = world.Make(GetParam().type);
  ASSERT_NE(resource->Creator, nullptr);
  EXPECT_EQ(resource->Creator->GetType(), GetParam().type);
  EXPECT_EQ(Hex(CreatorBody(resource->Creator.get())), GetParam().defaults);
}

// Saves a changed block once and reads the same bytes through both readers, LoadData with a size
// and LoadParameters without one. Comparing saved bytes covers the fields without naming them.
TEST_P(PrimitiveRecords, ChangedBlockRoundTripsThroughTheChunkAndTheVersion0Form) {
  const RecordCase& c = GetParam();
  CreatorWorld world;
  KGeometryResource* source = world.Make(c.type);
  c.change(source);
  const std::string body = CreatorBody(source->Creator.get());
  // Guards the test: a fresh creator already holds the defaults, so with an unchanged block a
  // reader that stored nothing would pass.
  ASSERT_NE(Hex(body), c.defaults);
  const std::string defaults = CreatorBody(world.Make(c.type)->Creator.get());
  // The body length must not depend on the values in it.
  ASSERT_EQ(body.size(), defaults.size());

  KGeometryResource* loaded = world.Make(c.type);
  std::istringstream in(body);
  ASSERT_TRUE(loaded->Creator->LoadData(in, static_cast<int>(body.size())));
  EXPECT_EQ(Hex(CreatorBody(loaded->Creator.get())), Hex(body));

  KGeometryResource* old = world.Make(c.type);
  // The extra bytes are 1 rather than 0, and the body saved afterwards must still equal the
  // original, so they may not leak into a saved field.
  std::istringstream version0(body + std::string(static_cast<size_t>(c.version0Extra), '\1'));
  ASSERT_TRUE(old->Creator->LoadParameters(version0));
  EXPECT_EQ(Hex(CreatorBody(old->Creator.get())), Hex(body));
  // The reader must have consumed the extra bytes too, since whatever follows in a real stream
  // would otherwise be read from the wrong place.
  EXPECT_EQ(version0.peek(), std::char_traits<char>::eof());
}

TEST_P(PrimitiveRecords, LongerBodyIsSkippedAndShorterBodyFailsAtItsLastField) {
  const RecordCase& c = GetParam();
  CreatorWorld world;
  const std::string body = CreatorBody(world.Make(c.type)->Creator.get());

  KGeometryResource* longer = world.Make(c.type);
  // The declared size covers "abc" but not "Z". Reading "Z" next proves that the three unknown
  // bytes were skipped and nothing beyond them was touched.
  std::istringstream in(body + "abcZ");
  ASSERT_TRUE(longer->Creator->LoadData(in, static_cast<int>(body.size()) + 3));
  EXPECT_EQ(in.get(), 'Z');

  LogCapture log;
  KGeometryResource* shorter = world.Make(c.type);
  // The stream still holds the complete body, so the failure has to come from the declared size,
  // one byte short, and not from the end of the stream.
  std::istringstream cut(body + "Z");
  EXPECT_FALSE(shorter->Creator->LoadData(cut, static_cast<int>(body.size()) - 1));
  EXPECT_EQ(log.Lines(),
            std::vector<std::string>{std::string(c.className) + " Error during loading file (" +
                                     std::to_string(c.fields) + ")"});

  // The version-0 reader fails when its record ends one byte early.
  KGeometryResource* old = world.Make(c.type);
  // Where version0Extra is 1 the missing byte is the extra one, so the reader must insist on it;
  // where it is 0 the last field itself is cut.
  const std::string full = body + std::string(static_cast<size_t>(c.version0Extra), '\0');
  std::istringstream version0(full.substr(0, full.size() - 1));
  EXPECT_FALSE(old->Creator->LoadParameters(version0));
}

// Expects exactly one log line, numbered 1, so saving has to stop at the first failed field
// instead of reporting the later ones as well.
TEST_P(PrimitiveRecords, FailedWriteNamesTheFirstField) {
  const RecordCase& c = GetParam();
  CreatorWorld world;
  KGeometryResource* resource = world.Make(c.type);
  LogCapture log;
  std::ostringstream out;
  // The stream is bad before the first write, which makes field 1 the one that fails.
  out.setstate(std::ios::badbit);
  int size = 0;
  EXPECT_FALSE(resource->Creator->SaveData(out, size));
  EXPECT_EQ(log.Lines(),
            std::vector<std::string>{std::string(c.className) + " Error during saving file (1)"});
}

// Assign returns its argument when the kinds match and null when they differ. The material ids 4,
// 9 and 6, given to Make, show whether the common block was copied.
TEST_P(PrimitiveRecords, AssignCopiesTheBlockOfTheSameKindOnly) {
  const RecordCase& c = GetParam();
  CreatorWorld world;
  KGeometryResource* source = world.Make(c.type, 4);
  c.change(source);
  KGeometryResource* target = world.Make(c.type, 9);
  EXPECT_EQ(target->Creator->Assign(source->Creator.get()), source->Creator.get());
  EXPECT_EQ(Hex(CreatorBody(target->Creator.get())), Hex(CreatorBody(source->Creator.get())));
  EXPECT_EQ(KGeometryResourceBaseCreator::Of(target)->GetCommonParameters().MaterialId, 4);

  // From a creator of another kind only the common block comes over.
  const int otherType = c.type == CreatorTypeGear ? CreatorTypeArrow : CreatorTypeGear;
  KGeometryResource* other = world.Make(otherType, 6);
  // Null does not mean that nothing happened: the material id below changes from 4 to 6 although
  // the parameters stay.
  EXPECT_EQ(target->Creator->Assign(other->Creator.get()), nullptr);
  // Source and target have different material ids at this point, 4 and 6, so equal bodies also
  // show that the id is not part of the body.
  EXPECT_EQ(Hex(CreatorBody(target->Creator.get())), Hex(CreatorBody(source->Creator.get())));
  EXPECT_EQ(KGeometryResourceBaseCreator::Of(target)->GetCommonParameters().MaterialId, 6);
}

INSTANTIATE_TEST_SUITE_P(Creators, PrimitiveRecords, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<RecordCase>& info) {
                           // Drops the 17 characters of "KGeometryResource", leaving for example
                           // "CylinderCreator". GoogleTest needs unique names of letters, digits
                           // and underscores, and substr throws for a class name shorter than 17.
                           return std::string(info.param.className).substr(17);
                         });

}  // namespace
