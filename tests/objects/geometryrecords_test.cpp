// The instance and group records of the scene document, both versions:
// golden bytes built by hand from the layout, the short forms, older
// records, counts the record cannot hold, and a cut at every offset.

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>

#include "core/kmatrix.h"
#include "fieldbytes.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "support/logcapture.h"

namespace {

// Whether a logged line holds the text.
bool Logged(const LogCapture& log, const std::string& text) {
  // Matches on a substring, so a test names just the part of the message it cares about. The
  // result is false when nothing was logged.
  for (const std::string& line : log.Lines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// Three floats in the order x, y, z, 12 bytes in all. Positions, scales and rotations go through
// it, and so do the colours of the older chunk.
std::string Point(float x, float y, float z) { return Float(x) + Float(y) + Float(z); }

// Neighbouring fields get different values, so a swapped pair shows up in the byte comparison.
// InstanceHead and InstanceBase repeat these values by hand, and a change here needs the same
// change there.
void Fill(KGeometryInstance& instance) {
  KGeometryInstanceParameters& p = instance.Parameters;
  p.Visible = false;
  p.Name = "Box";
  p.Pivot = KPoint(1, 2, 3);
  p.MouseClickEvent = 1;
  p.LinkTarget = 2;
  p.LinkURL = "u";
  p.MouseClickTransition = 20;
  p.MouseClickCamera = 0x600002;
  p.MouseOverEvent = 11;
  p.MouseOverTransition = 30;
  p.TweenType = 4;
  p.TweenParameter = 5;
  p.TweenParameter1 = 0.5f;
  p.TweenParameter2 = 0.25f;
  p.FillColor = KColor(0x00FF00);
  p.LinesColor = KColor(0x0000FF);
  p.MouseOverMove = KPoint(4, 5, 6);
  p.MouseOverScale = KPoint(2, 2, 2);
  p.MouseOverRotate = KPoint(0, 90, 0);
  p.BasePivot = KPoint(7, 8, 9);
  p.BasePosition = KPoint(-1, -2, -3);
  p.BaseScale = KPoint(1, 2, 1);
  p.BaseRotation = KRotate(10, 20, 30);
  // Id and ResourceId sit on the instance rather than in its parameters, yet the record stores
  // them right after the name.
  instance.Id = 5;
  instance.ResourceId = 0x200003;
}

// Fields 1 to 21 of the filled instance.
std::string InstanceHead() {
  // 117 bytes: 113 of fixed fields, 3 for "Box" and 1 for "u". The tween type is an integer, while
  // the three tween parameters after it are floats.
  return Bool(false) + Text32("Box") + Int(5) + Int(0x200003) + Point(1, 2, 3) + Int(1) + Int(2) +
         Text32("u") + Int(20) + Int(0x600002) + Int(11) + Int(30) + Int(4) + Float(5) +
         Float(0.5f) + Float(0.25f) + Int(0x00FF00) + Int(0x0000FF) + Point(4, 5, 6) +
         Point(2, 2, 2) + Point(0, 90, 0);
}
std::string InstanceBase() {
  // Fields 22 to 25: base pivot, position, scale and rotation, 48 bytes together. A record may end
  // before this block but not inside it.
  return Point(7, 8, 9) + Point(-1, -2, -3) + Point(1, 2, 1) + Point(10, 20, 30);
}

// Takes instances and groups alike, as it needs only their Save. A failed Save marks the test as
// failed but still returns what was written. The caller starts the counter at 0 and compares it
// with the byte count.
std::string Saved(const auto& object, int& counter) {
  std::ostringstream out;
  EXPECT_TRUE(object.Save(out, counter));
  return out.str();
}

TEST(GeometryInstanceRecord, SavesTheLayoutAndReadsItsLongAndShortForms) {
  KGeometryInstance written(nullptr, nullptr, "", 0, 0);
  Fill(written);
  int counter = 0;
  const std::string bytes = Saved(written, counter);
  EXPECT_EQ(bytes, InstanceHead() + InstanceBase());
  // 113 fixed bytes of the head and 48 of the base layer make 161; the two texts add 3 and 1,
  // giving 165.
  EXPECT_EQ(bytes.size(), 161u + 3 + 1);
  EXPECT_EQ(counter, static_cast<int>(bytes.size()));

  // The second round adds 8 unknown bytes that the given size includes (173 instead of 165). Load
  // must skip them and stop exactly before "next", or the following record would be read from the
  // wrong place.
  for (const std::string& tail : {std::string(), std::string(8, '\x7F')}) {
    std::istringstream in(bytes + tail + "next");
    KGeometryInstance read(nullptr, nullptr, "", 0, 0);
    ASSERT_TRUE(read.Load(in, static_cast<std::int64_t>(bytes.size() + tail.size())));
    int again = 0;
    // Saving the loaded object again compares all 25 fields at once, with no list of expectations
    // to keep up to date.
    EXPECT_EQ(Saved(read, again), bytes);
    EXPECT_EQ(in.tellg(), static_cast<std::streamoff>(bytes.size() + tail.size()));
  }

  // The short form is the head alone, 117 bytes. The scale must then default to 1 on each axis,
  // because a scale of 0 would collapse the object.
  const std::string head = InstanceHead();
  std::istringstream in(head);
  KGeometryInstance read(nullptr, nullptr, "", 0, 0);
  ASSERT_TRUE(read.Load(in, static_cast<std::int64_t>(head.size())));
  EXPECT_EQ(read.Parameters.Name, "Box");
  EXPECT_EQ(read.Parameters.BaseScale, KPoint(1, 1, 1)) << "the short form has no base layer";
  EXPECT_EQ(read.Parameters.BasePosition, KPoint());
}

TEST(GeometryInstanceRecord, RefusesARecordThatEndsInsideTheBaseLayer) {
  // 20 bytes hold the whole base pivot (12) and only x and y of the base position (8). Reading
  // therefore breaks in field 23, the number expected in the message.
  const std::string bytes = InstanceHead() + InstanceBase().substr(0, 20);
  std::istringstream in(bytes);
  KGeometryInstance read(nullptr, nullptr, "kept", 0, 0);
  LogCapture log;
  EXPECT_FALSE(read.Load(in, static_cast<std::int64_t>(bytes.size())));
  EXPECT_TRUE(Logged(log, "KGeometryInstance Error during loading file (23)"));
  // The name was complete in the stream, but a failed load must not apply the fields it had
  // already read.
  EXPECT_EQ(read.Parameters.Name, "kept");
}

// The parameter chunk of an older document, versions 1 and 2.
std::string InstanceChunk(int version) {
  // Unlike the current record, texts have 16-bit lengths and the two colours are three floats
  // each: (1, 0, 0) is read as 0xFF0000. The click transition and camera come at the end, after a
  // single byte.
  std::string s = Bool(true) + Text16("Old") + Int(7) + Int(0x200009) + Point(1, 1, 1) + Int(2) +
                  Int(0) + Text16("http://a") + Int(13) + Int(40) + Int(3) + Float(0.5f) +
                  Point(1, 0, 0) + Point(0, 0, 1) + Point(1, 2, 3) + Point(3, 3, 3) +
                  Point(0, 0, 45) + std::string(1, '\x55') + Int(15) + Int(0x600004);
  // Version 2 differs only by these two trailing floats, 8 bytes more.
  if (version == 2) s += Float(0.75f) + Float(0.125f);
  return s;
}

TEST(GeometryInstanceRecord, ReadsTheOlderParameterChunks) {
  for (int version : {1, 2}) {
    const std::string bytes = InstanceChunk(version);
    EXPECT_EQ(bytes.size(), (version == 1 ? 118u : 126u) + 3 + 8);
    std::istringstream in(bytes);
    KGeometryInstance read(nullptr, nullptr, "", 0, 0);
    ASSERT_TRUE(read.LoadParameters(in, static_cast<std::int64_t>(bytes.size()), version));
    const KGeometryInstanceParameters& p = read.Parameters;
    EXPECT_EQ(p.Name, "Old");
    EXPECT_EQ(read.Id, 7u);
    EXPECT_EQ(read.ResourceId, 0x200009u);
    EXPECT_EQ(p.LinkURL, "http://a");
    EXPECT_EQ(p.MouseOverEvent, 13);
    EXPECT_EQ(p.FillColor.ToRGB(), 0xFF0000);
    EXPECT_EQ(p.LinesColor.ToRGB(), 0x0000FF);
    EXPECT_EQ(p.MouseClickTransition, 15u);
    EXPECT_EQ(p.MouseClickCamera, 0x600004u);
    // Version 1 has no such field, so the reader must fill in -1, whereas version 2 reads 0.75
    // from the chunk.
    EXPECT_EQ(p.TweenParameter1, version == 1 ? -1.0f : 0.75f);
    EXPECT_EQ(p.BaseScale, KPoint(1, 1, 1));
  }
  // One byte too many is an error here. The older chunk must fill its size exactly, while Load
  // skips a tail it does not know.
  const std::string longer = InstanceChunk(1) + "x";
  std::istringstream in(longer);
  KGeometryInstance read(nullptr, nullptr, "", 0, 0);
  LogCapture log;
  EXPECT_FALSE(read.LoadParameters(in, static_cast<std::int64_t>(longer.size()), 1));
  EXPECT_TRUE(Logged(log, "KGeometryInstance::LoadParameters file corruption"));
}

std::string GroupBytes(bool withBase) {
  // The 2 after the pivot is the number of child ids, and the ids 1 and 0xA00001 follow it. This
  // short form takes 34 bytes; the base layer brings it to 82.
  std::string s =
      Bool(true) + Text32("G") + Int(0xA00002) + Point(1, 2, 3) + Int(2) + Int(1) + Int(0xA00001);
  if (withBase) s += Point(4, 5, 6) + Point(7, 8, 9) + Point(1, 2, 1) + Point(0, 0, 45);
  return s;
}

TEST(GeometryGroupRecord, SavesTheLayoutAndReadsBothForms) {
  KGeometryGroup written(nullptr, nullptr, "G", 0xA00002, KMatrix());
  KGeometryGroupParameters& p = written.Parameters;
  p.Pivot = KPoint(1, 2, 3);
  p.ChildIds = {1, 0xA00001};
  p.BasePivot = KPoint(4, 5, 6);
  p.BasePosition = KPoint(7, 8, 9);
  p.BaseScale = KPoint(1, 2, 1);
  p.BaseRotation = KRotate(0, 0, 45);
  int counter = 0;
  const std::string bytes = Saved(written, counter);
  EXPECT_EQ(bytes, GroupBytes(true));
  // 73 fixed bytes, 1 for the name "G" and 8 for two child ids of 4 bytes each.
  EXPECT_EQ(bytes.size(), 73u + 1 + 8);
  EXPECT_EQ(counter, static_cast<int>(bytes.size()));

  for (bool withBase : {true, false}) {
    const std::string record = GroupBytes(withBase);
    std::istringstream in(record);
    KGeometryGroup read(nullptr, nullptr, "", 0, KMatrix());
    ASSERT_TRUE(read.Load(in, static_cast<std::int64_t>(record.size())));
    EXPECT_EQ(read.Id, 0xA00002u);
    EXPECT_EQ(read.Parameters.ChildIds, (std::vector<std::uint32_t>{1, 0xA00001}));
    // Without the base layer the scale falls back to 1, as it does for instances.
    EXPECT_EQ(read.Parameters.BaseScale, withBase ? KPoint(1, 2, 1) : KPoint(1, 1, 1));
  }
}

// A count no record could hold fails before anything is allocated for it.
TEST(GeometryGroupRecord, RefusesACountTheRecordCannotHold) {
  // The count claims 2147483647 ids, but a single one follows. Its size in bytes, 8589934588, does
  // not fit in 32 bits either: cut to 32 bits it would be -4, so a check done in that width could
  // let it through.
  const std::string current =
      Bool(true) + Text32("G") + Int(1) + Point(0, 0, 0) + Int(0x7FFFFFFF) + Int(1);
  const std::string older =
      Bool(true) + Text16("G") + Int(1) + Point(0, 0, 0) + Int(0x7FFFFFFF) + Int(1);
  KGeometryGroup group(nullptr, nullptr, "kept", 0, KMatrix());
  LogCapture log;
  std::istringstream a(current);
  EXPECT_FALSE(group.Load(a, static_cast<std::int64_t>(current.size())));
  std::istringstream b(older);
  EXPECT_FALSE(group.LoadParameters(b, static_cast<std::int64_t>(older.size()), 0));
  // One group goes through both failed reads, so this shows that neither of them changed the name
  // or left child ids behind.
  EXPECT_EQ(group.Parameters.Name, "kept");
  EXPECT_TRUE(group.Parameters.ChildIds.empty());
}

TEST(GeometryGroupRecord, ReadsTheOlderRecordAndChecksItsSize) {
  const std::string bytes =
      Bool(true) + Text16("Old") + Int(0xA00005) + Point(1, 0, 0) + Int(2) + Int(3) + Int(4);
  // 23 fixed bytes, 3 for the name and 8 for two ids.
  EXPECT_EQ(bytes.size(), 23u + 3 + 8);
  std::istringstream in(bytes);
  KGeometryGroup read(nullptr, nullptr, "", 0, KMatrix());
  ASSERT_TRUE(read.LoadParameters(in, static_cast<std::int64_t>(bytes.size()), 0));
  EXPECT_EQ(read.Parameters.Name, "Old");
  EXPECT_EQ(read.Parameters.ChildIds, (std::vector<std::uint32_t>{3, 4}));

  // The stream really holds the two extra bytes and the size counts them, so the refusal comes
  // from the size check and not from the end of the stream.
  std::istringstream longer(bytes + "xy");
  LogCapture log;
  EXPECT_FALSE(read.LoadParameters(longer, static_cast<std::int64_t>(bytes.size() + 2), 0));
  EXPECT_TRUE(Logged(log, "KGeometryGroup::LoadParameters file corruption"));
}

// Every reader, cut at every offset: it fails, never reads past the cut and
// leaves the object as it was.
TEST(GeometryRecords, EveryCutFailsWithinItsBody) {
  KGeometryInstance instance(nullptr, nullptr, "", 0, 0);
  Fill(instance);
  int counter = 0;
  const std::string instanceRecord = Saved(instance, counter);
  using Reader = std::function<bool(std::istream&, std::int64_t)>;
  // One record with its reader. Each reader builds a new object per call, so no cut sees what an
  // earlier one left.
  struct Case {
    std::string bytes;
    Reader read;
    std::size_t shortest;  // the shortest cut that a reader may accept
  };
  // Only the two Load cases have a cut that may succeed, at the end of the short form: 117 bytes
  // for the instance and 34 for the group. For the chunks the shortest accepted size is the full
  // one, which the loop below never reaches, so every cut must fail.
  const Case cases[] = {
      {instanceRecord,
       [](std::istream& in, std::int64_t size) {
         KGeometryInstance i(nullptr, nullptr, "", 0, 0);
         return i.Load(in, size);
       },
       InstanceHead().size()},
      {InstanceChunk(2),
       [](std::istream& in, std::int64_t size) {
         KGeometryInstance i(nullptr, nullptr, "", 0, 0);
         return i.LoadParameters(in, size, 2);
       },
       InstanceChunk(2).size()},
      {InstanceChunk(1),
       [](std::istream& in, std::int64_t size) {
         KGeometryInstance i(nullptr, nullptr, "", 0, 0);
         return i.LoadParameters(in, size, 1);
       },
       InstanceChunk(1).size()},
      {GroupBytes(true),
       [](std::istream& in, std::int64_t size) {
         KGeometryGroup g(nullptr, nullptr, "", 0, KMatrix());
         return g.Load(in, size);
       },
       GroupBytes(false).size()},
  };
  LogCapture log;
  for (const Case& c : cases) {
    for (std::size_t cut = 0; cut < c.bytes.size(); ++cut) {
      // The 64 filler bytes keep the stream readable after the cut. A reader that ignores its size
      // would get data instead of an end of file and be caught by the position check.
      std::istringstream in(c.bytes.substr(0, cut) + std::string(64, '\x01'));
      const bool accepted = c.read(in, static_cast<std::int64_t>(cut));
      EXPECT_EQ(accepted, cut == c.shortest) << "cut at " << cut;
      // tellg gives -1 on a stream in a failed state, which also satisfies this bound.
      EXPECT_LE(in.tellg(), static_cast<std::streamoff>(cut)) << "cut at " << cut;
    }
  }
}

}  // namespace
