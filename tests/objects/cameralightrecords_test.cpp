// The camera and light records of the scene document, both versions: golden
// bytes built by hand from the layout, tails of later writers, cuts.

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/kstreamutils.h"
#include "fieldbytes.h"
#include "objects/kcamera.h"
#include "objects/klight.h"
#include "support/logcapture.h"

namespace {

// A camera whose every field differs from its default.
void Fill(KCamera& camera) {
  KCameraParameters& p = camera.Parameters;
  p.Visible = false;
  p.Name = "Cam";
  p.Type = 3;
  p.FieldOfView = 42.5f;
  p.MouseEventsRotateX = true;
  p.MouseEventsMinRotateX = -10;
  p.MouseEventsMaxRotateX = 11;
  p.MouseEventsMultiplierRotateX = 1.5f;
  p.MouseEventsRotateY = false;
  p.MouseEventsMinRotateY = -20;
  p.MouseEventsMaxRotateY = 21;
  p.MouseEventsMultiplierRotateY = 3;
  p.MouseEventsZoom = true;
  p.MouseEventsMinZoom = -2;
  p.MouseEventsMaxZoom = 6;
  p.MouseEventsMultiplierZoom = 0.25f;
  p.RotationX = 0.5f;
  p.RotationY = -0.5f;
  p.RotationZ = 2;
  p.EnableMoving = false;
  p.EnableScaling = true;
  camera.Id = 0x600007;
}

std::string MouseBytes() {
  return Bool(true) + Float(-10) + Float(11) + Float(1.5f) + Bool(false) + Float(-20) + Float(21) +
         Float(3) + Bool(true) + Float(-2) + Float(6) + Float(0.25f);
}

// The record of Fill's camera, laid out by hand: version 1, then version 0
// of record versions 1 and 2.
std::string CameraRecord() {
  return Bool(false) + Text32("Cam") + Int(3) + Float(42.5f) + Int(0x600007) + MouseBytes() +
         Float(0.5f) + Float(-0.5f) + Float(2) + Bool(false) + Bool(true);
}
std::string CameraRecordVersion0(int recordVersion, const std::string& name = "Cam") {
  std::string bytes =
      Bool(false) + Text16(name) + Int(3) + Float(42.5f) + Int(0x600007) + MouseBytes();
  if (recordVersion == 2) bytes += Float(0.5f) + Float(-0.5f) + Float(2) + Bool(false) + Bool(true);
  return bytes;
}

void ExpectSameCamera(const KCamera& a, const KCamera& b) {
  const KCameraParameters &p = a.Parameters, &q = b.Parameters;
  EXPECT_EQ(p.Visible, q.Visible);
  EXPECT_EQ(p.Name, q.Name);
  EXPECT_EQ(p.Type, q.Type);
  EXPECT_EQ(p.FieldOfView, q.FieldOfView);
  EXPECT_EQ(a.Id, b.Id);
  EXPECT_EQ(p.MouseEventsRotateX, q.MouseEventsRotateX);
  EXPECT_EQ(p.MouseEventsMinRotateX, q.MouseEventsMinRotateX);
  EXPECT_EQ(p.MouseEventsMaxRotateX, q.MouseEventsMaxRotateX);
  EXPECT_EQ(p.MouseEventsMultiplierRotateX, q.MouseEventsMultiplierRotateX);
  EXPECT_EQ(p.MouseEventsRotateY, q.MouseEventsRotateY);
  EXPECT_EQ(p.MouseEventsMinRotateY, q.MouseEventsMinRotateY);
  EXPECT_EQ(p.MouseEventsMaxRotateY, q.MouseEventsMaxRotateY);
  EXPECT_EQ(p.MouseEventsMultiplierRotateY, q.MouseEventsMultiplierRotateY);
  EXPECT_EQ(p.MouseEventsZoom, q.MouseEventsZoom);
  EXPECT_EQ(p.MouseEventsMinZoom, q.MouseEventsMinZoom);
  EXPECT_EQ(p.MouseEventsMaxZoom, q.MouseEventsMaxZoom);
  EXPECT_EQ(p.MouseEventsMultiplierZoom, q.MouseEventsMultiplierZoom);
  EXPECT_EQ(p.RotationX, q.RotationX);
  EXPECT_EQ(p.RotationY, q.RotationY);
  EXPECT_EQ(p.RotationZ, q.RotationZ);
  EXPECT_EQ(p.EnableMoving, q.EnableMoving);
  EXPECT_EQ(p.EnableScaling, q.EnableScaling);
}

// What the reader left in the stream.
std::string Rest(std::istream& in) {
  in.clear();
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(KCameraRecord, SaveWritesTheGoldenBytes) {
  KCamera camera(nullptr, nullptr, "", 0, 0);
  Fill(camera);
  std::ostringstream out;
  int counter = 5;
  ASSERT_TRUE(camera.Save(out, counter));
  EXPECT_EQ(out.str(), CameraRecord());
  EXPECT_EQ(out.str().size(), 73u);
  EXPECT_EQ(counter, 5 + 73);

  KCountingStream nothing;
  int measured = 0;
  EXPECT_TRUE(camera.Save(nothing, measured));
  EXPECT_EQ(measured, 73);
  EXPECT_EQ(nothing.Dropped(), 0u);
}

// Read back whole; a record of a later writer, 10 bytes longer, is read as
// far as it is known and its tail skipped.
TEST(KCameraRecord, LoadReadsTheRecordAndSkipsALongerOne) {
  KCamera written(nullptr, nullptr, "", 0, 0);
  Fill(written);
  for (int extra : {0, 10}) {
    const std::string record = CameraRecord() + std::string(extra, '\x7F');
    std::istringstream in(record + "next");
    KCamera read(nullptr, nullptr, "", 0, 0);
    ASSERT_TRUE(read.Load(in, static_cast<std::int64_t>(record.size())));
    ExpectSameCamera(read, written);
    EXPECT_EQ(Rest(in), "next");
  }
}

// A record cut at any byte fails with the numbered message of the first
// field it cannot hold, reads nothing beyond it, and leaves the camera as it
// was. The names of the fields: 1 visible, 2 name, 3 type, 4 field of view,
// 5 id, 6 to 17 the mouse controls, 18 to 22 the presentation.
TEST(KCameraRecord, ShortRecordsFailAtTheirField) {
  const std::string record = CameraRecord();
  // The field that starts at each offset of the record, by its number.
  std::vector<int> fieldAt;
  const int sizes[] = {1, 7, 4, 4, 4, 1, 4, 4, 4, 1, 4, 4, 4, 1, 4, 4, 4, 4, 4, 4, 1, 1};
  for (int field = 1; field <= 22; ++field) fieldAt.insert(fieldAt.end(), sizes[field - 1], field);
  ASSERT_EQ(fieldAt.size(), record.size());
  for (std::size_t cut = 0; cut < record.size(); ++cut) {
    LogCapture log;
    std::istringstream in(record.substr(0, cut) + "next");
    KCamera camera(nullptr, nullptr, "before", 9, 1);
    EXPECT_FALSE(camera.Load(in, static_cast<std::int64_t>(cut))) << cut;
    // A cut inside the name's length fails the name too.
    const int field = fieldAt[cut];
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"KCamera Error during loading file (" +
                                                    std::to_string(field) + ")"})
        << "cut " << cut;
    EXPECT_EQ(camera.Parameters.Name, "before");
    EXPECT_EQ(camera.Parameters.Type, 1);
    EXPECT_EQ(camera.Id, 9u);
    EXPECT_TRUE(Rest(in).ends_with("next")) << cut;
  }
}

TEST(KCameraRecord, OlderRecordsOfBothVersions) {
  KCamera written(nullptr, nullptr, "", 0, 0);
  Fill(written);
  {
    const std::string record = CameraRecordVersion0(2);
    ASSERT_EQ(record.size(), 68u + 3);
    std::istringstream in(record);
    KCamera read(nullptr, nullptr, "", 0, 0);
    ASSERT_TRUE(read.LoadParameters(in, static_cast<std::int64_t>(record.size()), 2));
    ExpectSameCamera(read, written);
  }
  {
    // Record version 1 ends after the mouse controls and leaves the
    // presentation settings as the camera had them.
    const std::string record = CameraRecordVersion0(1);
    ASSERT_EQ(record.size(), 54u + 3);
    std::istringstream in(record);
    KCamera read(nullptr, nullptr, "", 0, 0);
    read.Parameters.RotationZ = 9;
    ASSERT_TRUE(read.LoadParameters(in, static_cast<std::int64_t>(record.size()), 1));
    EXPECT_EQ(read.Parameters.Name, "Cam");
    EXPECT_EQ(read.Parameters.MouseEventsMultiplierZoom, 0.25f);
    EXPECT_EQ(read.Parameters.RotationZ, 9.0f);
    EXPECT_TRUE(read.Parameters.EnableMoving);
  }
  {
    // A name with a zero byte is cut there; the size test counts the name
    // as stored, so the record is still well-formed.
    const std::string record = CameraRecordVersion0(1, std::string("Ca\0m", 4));
    std::istringstream in(record);
    KCamera read(nullptr, nullptr, "", 0, 0);
    ASSERT_TRUE(read.LoadParameters(in, static_cast<std::int64_t>(record.size()), 1));
    EXPECT_EQ(read.Parameters.Name, "Ca");
  }
}

TEST(KCameraRecord, OlderRecordsThatFail) {
  struct Case {
    const char* what;
    std::string bytes;
    std::int64_t size;
    int version;
    const char* message;
  };
  const std::string v1 = CameraRecordVersion0(1);
  const std::vector<Case> cases = {
      {"record version 1 in a larger chunk", v1 + "xy", static_cast<std::int64_t>(v1.size()) + 2, 1,
       "KCamera::LoadParameters file corruption (version = 1)"},
      {"record version 3", v1, static_cast<std::int64_t>(v1.size()), 3,
       "KCamera::LoadParameters file corruption (unknown version)"},
      {"cut in the name", v1.substr(0, 4), 57, 1,
       "KCamera::LoadParameters Error during loading file (3)"},
      {"chunk shorter than version 2's fields", CameraRecordVersion0(2),
       static_cast<std::int64_t>(v1.size()), 2,
       "KCamera::LoadParameters Error during loading file (19)"},
      {"empty", "", 0, 2, "KCamera::LoadParameters Error during loading file (1)"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    std::istringstream in(c.bytes);
    KCamera camera(nullptr, nullptr, "before", 4, 0);
    EXPECT_FALSE(camera.LoadParameters(in, c.size, c.version)) << c.what;
    EXPECT_EQ(log.Lines(), std::vector<std::string>{c.message}) << c.what;
    EXPECT_EQ(camera.Parameters.Name, "before") << c.what;
    EXPECT_EQ(camera.Id, 4u) << c.what;
  }
}

// A bool stored as 2 reads as false in every reader.
TEST(KCameraRecord, ABoolOfTwoIsFalse) {
  std::string v1 = CameraRecord();
  v1[0] = 2;
  std::string v0 = CameraRecordVersion0(2);
  v0[0] = 2;
  KCamera a(nullptr, nullptr, "", 0, 0), b(nullptr, nullptr, "", 0, 0);
  std::istringstream in1(v1), in0(v0);
  ASSERT_TRUE(a.Load(in1, static_cast<std::int64_t>(v1.size())));
  ASSERT_TRUE(b.LoadParameters(in0, static_cast<std::int64_t>(v0.size()), 2));
  EXPECT_FALSE(a.Parameters.Visible);
  EXPECT_FALSE(b.Parameters.Visible);
}

std::string LightRecord() {
  return Bool(true) + Text32("Sun") + Int(1) + Int(0x336699) + Int(0x400002);
}

TEST(KLightRecord, SaveWritesTheGoldenBytesWithoutAlpha) {
  KLight light(nullptr, nullptr, "Sun", 0x400002, KLight::TypeDirectional);
  light.Parameters.Color = KColor(0x336699);
  light.Parameters.Color.a = 0.5f;
  std::ostringstream out;
  int counter = 0;
  ASSERT_TRUE(light.Save(out, counter));
  EXPECT_EQ(out.str(), LightRecord());
  EXPECT_EQ(counter, 20);

  for (int extra : {0, 10}) {
    const std::string record = LightRecord() + std::string(extra, '\x55');
    std::istringstream in(record + "next");
    KLight read(nullptr, nullptr, "", 0, 0);
    ASSERT_TRUE(read.Load(in, static_cast<std::int64_t>(record.size())));
    EXPECT_EQ(read.Parameters.Name, "Sun");
    EXPECT_EQ(read.Parameters.Type, 1);
    EXPECT_EQ(read.Parameters.Color.ToRGB(), 0x336699);
    EXPECT_EQ(read.Parameters.Color.a, 1.0f);
    EXPECT_EQ(read.Id, 0x400002u);
    EXPECT_EQ(Rest(in), "next");
  }
}

TEST(KLightRecord, ShortRecordsFailAtTheirField) {
  const std::string record = LightRecord();
  const std::vector<int> fieldAt = {1, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
  ASSERT_EQ(fieldAt.size(), record.size());
  for (std::size_t cut = 0; cut < record.size(); ++cut) {
    LogCapture log;
    std::istringstream in(record.substr(0, cut) + "next");
    KLight light(nullptr, nullptr, "before", 3, 0);
    EXPECT_FALSE(light.Load(in, static_cast<std::int64_t>(cut)));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"KLight Error during loading file (" +
                                                    std::to_string(fieldAt[cut]) + ")"})
        << cut;
    EXPECT_EQ(light.Parameters.Name, "before");
    EXPECT_EQ(light.Parameters.Color.ToRGB(), 0xFFFFFF);
    EXPECT_TRUE(Rest(in).ends_with("next")) << cut;
  }
}

// The older light record: a 16-bit name and four ignored bytes before the
// colour; cut anywhere it fails at its field and keeps the light.
TEST(KLightRecord, OlderRecords) {
  const std::string record =
      Bool(true) + Text16("Lamp") + Int(0) + Int(-1) + Int(0x102030) + Int(0x400009);
  ASSERT_EQ(record.size(), 19u + 4);
  {
    std::istringstream in(record);
    KLight light(nullptr, nullptr, "", 0, 0);
    ASSERT_TRUE(light.LoadParameters(in, static_cast<std::int64_t>(record.size())));
    EXPECT_EQ(light.Parameters.Name, "Lamp");
    EXPECT_EQ(light.Parameters.Type, 0);
    EXPECT_EQ(light.Parameters.Color.ToRGB(), 0x102030);
    EXPECT_EQ(light.Id, 0x400009u);
  }
  const std::vector<int> fieldAt = {1, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5,
                                    5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7};
  for (std::size_t cut = 0; cut < record.size(); ++cut) {
    LogCapture log;
    std::istringstream in(record.substr(0, cut) + "next");
    KLight light(nullptr, nullptr, "before", 3, 0);
    EXPECT_FALSE(light.LoadParameters(in, static_cast<std::int64_t>(cut)));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"KLight::LoadParameters Error during loading "
                                                    "file (" +
                                                    std::to_string(fieldAt[cut]) + ")"})
        << cut;
    EXPECT_EQ(light.Parameters.Name, "before");
  }
}

}  // namespace
