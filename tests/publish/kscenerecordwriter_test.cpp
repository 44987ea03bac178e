/*
 * Pins down, byte for byte, the binary stream that WriteScene produces from small scenes. A
 * typical test fills a PublishScene, alters a few parameters, publishes it and compares a slice of
 * Written::bytes with a stream spelled out through the Bytes builder. The slices rely on a fixed
 * layout: 37 bytes of header and ambient record, materials ahead of the start view, textures
 * behind it, and a zero u16 as the end record. CreatorRecord and InstanceTail cut out single
 * records by counting the bytes around them, so a change in one record's length moves the offsets
 * used elsewhere. Refused publishes are judged by the object name in Written::error, and the
 * creators used by the counters in Written::selection.
 */
#include "publish/kscenerecordwriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "mesh/kgeometrysurface.h"
#include "objects/kimage.h"
#include "primitives/kgeometryresourcearrowcreator.h"
#include "primitives/kgeometryresourceboxcreator.h"
#include "primitives/kgeometryresourcecylindercreator.h"
#include "primitives/kgeometryresourceextrudecreator.h"
#include "primitives/kgeometryresourceextrudedspherecreator.h"
#include "primitives/kgeometryresourcefontcreator.h"
#include "primitives/kgeometryresourcegearcreator.h"
#include "primitives/kgeometryresourcegeometrycreator.h"
#include "primitives/kgeometryresourceplanecreator.h"
#include "primitives/kgeometryresourcespherecreator.h"
#include "primitives/kgeometryresourcetextcreator.h"
#include "primitives/kgeometryresourcetexturedplanecreator.h"
#include "primitives/kgeometryresourcetoruscreator.h"
#include "primitives/kshape2.h"
#include "primitives/kshape2layer.h"
#include "scene/kscenedocumentwriter.h"
#include "scenetestsupport.h"

namespace {

// Ids in these tests differ by kind in the bits above the low 20: resources start at 0x200001,
// lights at 0x400001, cameras at 0x600001, textures at 0x800001, groups at 0xA00001 and materials
// at 0xC00001. Records quote these ids whole, while an instance's own id is cut to its low 20
// bits.
constexpr unsigned kResource = 0x200001;
constexpr unsigned kMaterial = 0xC00001;
constexpr unsigned kTexture = 0x800001;

TEST(KSceneRecordWriter, DefaultHeaderAndAmbientRecord) {
  PublishScene s;
  Written w = WriteScene(s.scene);
  ASSERT_TRUE(w.ok) << w.error;
  // The header takes 31 bytes and the ambient record the other 6: code 1 as a u16 and a four-byte
  // colour. Other tests start reading at offset 37 because of this sum.
  const std::vector<std::uint8_t> head(w.bytes.begin(), w.bytes.begin() + 37);
  EXPECT_EQ(head, Bytes()
                      .hex("80 02 2C 01 00 00 00 00 18 00 F4 01 00 00 6F 12 83 3A 00 00 48 42 00 "
                           "18 01 00 00 00 00 00 00")
                      .hex("01 00 00 00 00 00")
                      .v);
}

TEST(KSceneRecordWriter, HeaderFlagsOffsetsAndColours) {
  struct Case {
    const char* name;
    std::function<void(KSceneHeaderValues&)> set;
    // Offset of the changed field from the start of the stream. The comparison covers as many
    // bytes as expected holds, so bytes outside that window are not looked at by the case.
    std::size_t at;
    Bytes expected;
  };
  // The flags are a u32 at offset 23, 0x118 by default. Clearing playAfterLoad and loopPlay leaves
  // 0x100, so these two hold 0x18 between them; turning on the three other switches adds 0xE0,
  // giving 0x1F8. The colour case reads 10 bytes from offset 27: 4 of background, 2 of the ambient
  // record's code and 4 of ambient colour, which ends exactly at 37. Red goes out as 00 00 FF 00,
  // with its byte third.
  const std::vector<Case> cases = {
      {"every switch off", [](KSceneHeaderValues& h) { h.playAfterLoad = h.loopPlay = false; }, 23,
       Bytes().u32(0x100)},
      {"every switch on",
       [](KSceneHeaderValues& h) {
         h.playOnMouseOver = h.enableResizing = h.enableMouseEventsInAPI = true;
       },
       23, Bytes().u32(0x1F8)},
      {"offsets", [](KSceneHeaderValues& h) { h.offsetX = 10, h.offsetY = 20; }, 4,
       Bytes().hex("0A 00 14 00")},
      {"red background and ambient",
       [](KSceneHeaderValues& h) { h.background = h.ambient = KColor(1, 0, 0); }, 27,
       Bytes().hex("00 00 FF 00  01 00  00 00 FF 00")},
      {"antialiasing", [](KSceneHeaderValues& h) { h.antialiasing = 16; }, 22, Bytes().u8(16)},
  };
  PublishScene s;
  for (const Case& c : cases) {
    // A new header for each case keeps one case's changes out of the next, while the empty scene
    // can be shared because the cases touch the header alone.
    KSceneHeaderValues header;
    c.set(header);
    Written w = WriteScene(s.scene, false, CameraView(), header);
    ASSERT_TRUE(w.ok) << c.name;
    EXPECT_EQ(std::vector<std::uint8_t>(w.bytes.begin() + c.at,
                                        w.bytes.begin() + c.at + c.expected.v.size()),
              c.expected.v)
        << c.name;
  }
}

// A 2x1 picture of the given kind: PNG with or without alpha, or JPEG.
std::vector<std::uint8_t> Picture(bool png, bool alpha) {
  KImage image(2, 1, alpha ? 4 : 3);
  // The fill covers the alpha channel too when there are four channels, so the pixels are half
  // transparent and not merely stored with an unused alpha.
  std::fill(image.Pixels(), image.Pixels() + image.Size(), static_cast<unsigned char>(128));
  // JPEG stores no alpha, so the callers ask for three channels whenever they ask for a JPEG.
  return png ? image.EncodePng() : image.EncodeJpeg(90);
}

TEST(KSceneRecordWriter, MaterialRecords) {
  // The opening of a material record up to the flags: code 48, id, colour, opacity and a second
  // colour. Cases that leave these values alone share it; the half transparent case has to spell
  // it out because its opacity differs.
  const Bytes material =
      Bytes().u16(48).u32(kMaterial).rgb(0xFF, 0, 0).f(1.0f).rgb(0xFF, 0xFF, 0xFF);
  // Flags, blending, fill shader, shading, self illumination, shininess.
  const auto tail = [](unsigned flags, unsigned shader) {
    return Bytes().u8(flags).u8(0).u8(shader).u8(1).f(0.1f).f(20.0f);
  };
  // Record 49 follows the material in the expected bytes of each case, even where SurfaceLines is
  // off; that switch shows in the flag byte of record 48 instead.
  const Bytes lines = Bytes().u16(49).rgb(0xFF, 0xFF, 0xFF).f(1.0f).f(0.02f);
  struct Case {
    const char* name;
    std::function<void(KMaterialParameters&)> set;
    Bytes expected;
  };
  // Transparency is a percentage and the record holds opacity, so 50 becomes 1 - 50/100 = 0.5 and
  // the default becomes 1.0. DoubleSided, SurfaceLines and ShakingLines together turn the flag
  // byte from 0 into 0x0E. Optional records come after record 49 in rising order of code: 50, 51,
  // 52.
  const std::vector<Case> cases = {
      {"solid colour", [](KMaterialParameters&) {},
       Bytes().add(material).add(tail(0, 1)).add(lines)},
      {"half transparent", [](KMaterialParameters& p) { p.Transparency = 50; },
       Bytes()
           .u16(48)
           .u32(kMaterial)
           .rgb(0xFF, 0, 0)
           .f(0.5f)
           .rgb(0xFF, 0xFF, 0xFF)
           .add(tail(0, 1))
           .add(lines)},
      {"double sided, lines, shaking",
       [](KMaterialParameters& p) { p.DoubleSided = p.SurfaceLines = p.ShakingLines = true; },
       Bytes().add(material).add(tail(0x0E, 1)).add(lines)},
      {"cartoon and points",
       [](KMaterialParameters& p) {
         // Two independent additions in one case: fill shader 2 brings record 50 with the cartoon
         // line colour, and SurfacePoints brings record 51 with the points colour. Having both
         // shows their order as well.
         p.FillShader = 2;
         p.CartoonShaderLineColor = KColor(0, 0, 1);
         p.SurfacePoints = true;
         p.PointsColor = KColor(0, 1, 0);
       },
       Bytes()
           .add(material)
           .add(tail(0, 2))
           .add(lines)
           .u16(50)
           .u8(5)
           .rgb(0, 0, 0xFF)
           .f(3.0f)
           .u16(51)
           .u8(1)
           .rgb(0, 0xFF, 0)
           .f(2.0f)},
      {"texture with alpha",
       [](KMaterialParameters& p) {
         // Record 52 needs both fill shader 3 and an id that names a texture of the scene. Its
         // last byte is 1 here because the picture was encoded with alpha.
         p.FillShader = 3;
         p.TextureId = kTexture;
       },
       Bytes().add(material).add(tail(0, 3)).add(lines).u16(52).u32(kTexture).u8(1)},
      {"texture id 0", [](KMaterialParameters& p) { p.FillShader = 3; },
       Bytes().add(material).add(tail(0, 3)).add(lines)},
      {"a texture the scene lacks",
       [](KMaterialParameters& p) {
         p.FillShader = 3;
         // The scene holds kTexture alone, so this id finds nothing. The expected bytes equal
         // those for id 0: the material still goes out with shader 3, the texture reference is
         // dropped and the publish succeeds.
         p.TextureId = kTexture + 5;
       },
       Bytes().add(material).add(tail(0, 3)).add(lines)},
  };
  const std::vector<std::uint8_t> png = Picture(true, true);
  for (const Case& c : cases) {
    PublishScene s;
    c.set(s.AddMaterial(kMaterial)->Parameters);
    // The texture is added in each case, also where no material refers to it, so the comparison
    // also proves that an unused picture stays out of the stream.
    KTexture* texture = s.AddTexture(kTexture, png);
    Written w = WriteScene(s.scene);
    ASSERT_TRUE(w.ok) << c.name << ": " << w.error;
    // Skips the header and the ambient record. The material records come next, then record 7 with
    // camera id 0, as the scene has no active camera.
    std::vector<std::uint8_t> records(w.bytes.begin() + 37, w.bytes.end());
    // A used texture is written last, before the end record.
    Bytes expected = Bytes().add(c.expected).hex("0700 00000000");
    // Works out from the scene whether the picture counts as used: shader 3 together with the
    // matching id. Of the table's cases this holds for the textured one, which then expects record
    // 19 with the PNG marker 1, the id, the byte count and the encoded file unchanged.
    if (texture->Parameters.Name == "tex" &&
        s.scene.Objects().Materials().at(kMaterial)->Parameters.FillShader == 3 &&
        s.scene.Objects().Materials().at(kMaterial)->Parameters.TextureId ==
            static_cast<std::int32_t>(kTexture))
      expected.u16(19)
          .u8(1)
          .u32(kTexture)
          .u32(static_cast<std::uint32_t>(png.size()))
          .add(Bytes{png});
    expected.u16(0);
    EXPECT_EQ(records, expected.v) << c.name;
  }
}

TEST(KSceneRecordWriter, TextureRecordsFollowUseAndAlwaysPublish) {
  const std::vector<std::uint8_t> jpeg = Picture(false, false);
  PublishScene s;
  s.AddMaterial(kMaterial)->Parameters.TextureId = kTexture;  // solid fill: no use
  s.AddTexture(kTexture, jpeg);
  // No material names this texture, so AlwaysPublish is the sole reason for it to be written.
  s.AddTexture(kTexture + 1, jpeg)->Parameters.AlwaysPublish = true;
  Written w = WriteScene(s.scene);
  ASSERT_TRUE(w.ok) << w.error;
  // Starting the expected tail at record 7 matters: had the first texture been written as well,
  // its record would stand between record 7 and this one or after it, and the comparison would
  // fail. The byte after code 19 is 0 for a JPEG, against 1 for a PNG.
  const Bytes tail = Bytes()
                         .hex("0700 00000000")
                         .u16(19)
                         .u8(0)
                         .u32(kTexture + 1)
                         .u32(static_cast<std::uint32_t>(jpeg.size()))
                         .add(Bytes{jpeg})
                         .u16(0);
  // Guards the subtraction from end() below, which would step in front of the buffer if the stream
  // were shorter than the tail.
  ASSERT_GE(w.bytes.size(), tail.v.size());
  EXPECT_EQ(
      std::vector<std::uint8_t>(w.bytes.end() - static_cast<long>(tail.v.size()), w.bytes.end()),
      tail.v);
}

TEST(KSceneRecordWriter, OnlyJpegAndPngBytesArePublished) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool published;
  };
  // A movie's signature, a BMP, nothing, and the two kinds the player may load.
  const std::vector<Case> cases = {
      {"movie", {'C', 'W', 'S', 10, 0, 0, 0, 0}, false},
      {"bitmap", {'B', 'M', 0, 0, 0, 0}, false},
      {"empty", {}, false},
      {"png", Picture(true, false), true},
      {"jpeg", Picture(false, false), true},
  };
  for (const Case& c : cases) {
    PublishScene s;
    KTexture* texture = s.AddTexture(kTexture, c.bytes);
    texture->Parameters.Name = "Bricks";
    // Forces the picture through the writer without having to build a material that uses it.
    // Otherwise the unusable pictures would be left out and the publish would have nothing to
    // refuse.
    texture->Parameters.AlwaysPublish = true;
    Written w = WriteScene(s.scene);
    EXPECT_EQ(w.ok, c.published) << c.name;
    // A refusal has to quote the texture's name, so that the user can tell which picture to
    // replace.
    if (!c.published) EXPECT_NE(w.error.find("\"Bricks\""), std::string::npos) << w.error;
  }
}

TEST(KSceneRecordWriter, AlphaComesFromTheDecodedPicture) {
  const std::vector<std::uint8_t> alpha = Picture(true, true);
  EXPECT_TRUE(KSceneRecordWriter::ImageHasAlpha(alpha.data(), alpha.size()));
  // Same file format as the picture above but with three channels, which shows that being a PNG is
  // not enough to count as having alpha.
  const std::vector<std::uint8_t> opaque = Picture(true, false);
  EXPECT_FALSE(KSceneRecordWriter::ImageHasAlpha(opaque.data(), opaque.size()));
  const std::vector<std::uint8_t> jpeg = Picture(false, false);
  EXPECT_FALSE(KSceneRecordWriter::ImageHasAlpha(jpeg.data(), jpeg.size()));
  // A damaged picture has no alpha to report.
  const std::vector<std::uint8_t> cut(alpha.begin(), alpha.begin() + 20);
  EXPECT_FALSE(KSceneRecordWriter::ImageHasAlpha(cut.data(), cut.size()));
}

// The creator record of a scene of one resource and one instance without
// keys: what lies between the resource and smooth angle records (12 bytes)
// and the resource material record with the instance record (11 + 63).
std::vector<std::uint8_t> CreatorRecord(const Written& w) {
  const std::vector<std::uint8_t> body = Body(w);
  // Without this check the two iterators below could cross on a short body. The empty result makes
  // the caller's comparison fail instead.
  if (body.size() < 12 + 74) return {};
  return std::vector<std::uint8_t>(body.begin() + 12, body.end() - 74);
}

TEST(KSceneRecordWriter, CreatorRecordsAndTheirSlots) {
  struct Case {
    const char* name;
    int type;
    std::function<void(PublishScene&, KGeometryResource*)> set;
    Bytes expected;
    // Index into selection.creatorUses that has to be 1 after the publish. Plain, tiled, segmented
    // and sliced forms of one primitive have slots of their own, just as they have record codes of
    // their own.
    int slot;  // -1: none
  };
  using Torus = KGeometryResourceTorusCreator;
  using Box = KGeometryResourceBoxCreator;
  using Sphere = KGeometryResourceSphereCreator;
  const std::vector<Case> cases = {
      {"torus", CreatorTypeTorus, [](PublishScene&, KGeometryResource*) {},
       Bytes().u16(4).f(1.0f).f(0.3f).u16(15).u16(30).u8(3), 6},
      {"tiled torus", CreatorTypeTorus,
       [](PublishScene& s, KGeometryResource* r) {
         // The values 2, 3 and 1 differ so that swapped fields would show. They go out as filled,
         // empty, offset for the first axis, followed by the second axis with its defaults 1, 1,
         // 0. Tiling also changes the record code from 4 to 14 and the slot from 6 to 7.
         auto& p = s.Creator<Torus>(r)->CreatorParameters;
         p.Tiling = true;
         p.Radius1Lines = false;
         p.LogicalSum = 0;
         p.FilledAxis1 = 2, p.EmptyAxis1 = 3, p.OffsetAxis1 = 1;
       },
       Bytes().u16(14).f(1.0f).f(0.3f).u16(15).u16(30).u8(1).u16(2).u16(3).u16(1).u16(1).u16(1).u16(
           0),
       7},
      {"box", CreatorTypeBox, [](PublishScene&, KGeometryResource*) {}, Bytes().u16(24).f(1.0f),
       17},
      {"segmented box", CreatorTypeBox,
       [](PublishScene& s, KGeometryResource* r) {
         auto& p = s.Creator<Box>(r)->CreatorParameters;
         // More than one segment moves the box from the short record 24, which holds just the
         // size, to record 25. LinesMode is written one higher than it is stored: 2 goes out as 3
         // here, and 1 goes out as 2 for the textured plane below.
         p.Segments = 2;
         p.LinesMode = 2;
       },
       Bytes().u16(25).u8(0).f(1.0f).u16(2).u8(3), 18},
      {"tiled box", CreatorTypeBox,
       [](PublishScene& s, KGeometryResource* r) {
         s.Creator<Box>(r)->CreatorParameters.Tiling = true;
       },
       Bytes().u16(26).u8(2).f(1.0f).u16(1).u16(3).u16(1).u16(0).u16(1).u16(2).u16(0), 19},
      {"skew tiled box", CreatorTypeBox,
       [](PublishScene& s, KGeometryResource* r) {
         auto& p = s.Creator<Box>(r)->CreatorParameters;
         // SkewTiling changes nothing but the record code, 27 instead of 26, and the slot, 20
         // instead of 19. The values that follow are the same as for the plain tiled box.
         p.Tiling = p.SkewTiling = true;
       },
       Bytes().u16(27).u8(2).f(1.0f).u16(1).u16(3).u16(1).u16(0).u16(1).u16(2).u16(0), 20},
      {"sphere", CreatorTypeSphere, [](PublishScene&, KGeometryResource*) {},
       Bytes().u16(28).f(1.0f).u16(30).u8(0).u8(1), 10},
      {"tiled sphere, XOR", CreatorTypeSphere,
       [](PublishScene& s, KGeometryResource* r) {
         s.Creator<Sphere>(r)->CreatorParameters.Tiling = true;
       },
       Bytes().u16(29).f(1.0f).u16(30).u8(4).u16(1).u16(1).u16(0).u16(1).u16(1).u16(0), 11},
      {"plane", CreatorTypePlane, [](PublishScene&, KGeometryResource*) {},
       Bytes().u16(22).f(2.0f).u16(2).u8(1), 12},
      {"tiled plane", CreatorTypePlane,
       [](PublishScene& s, KGeometryResource* r) {
         auto& p = s.Creator<KGeometryResourcePlaneCreator>(r)->CreatorParameters;
         p.Tiling = true;
         p.LogicalSum = 1;
       },
       Bytes().u16(23).f(2.0f).u16(2).u8(2).u16(1).u16(1).u16(0).u16(1).u16(1).u16(0), 13},
      {"textured plane, grid lines", CreatorTypeTexturedPlane,
       [](PublishScene& s, KGeometryResource* r) {
         // This creator has no slot, so -1 is given, which matches no index in the loop below: all
         // counters have to stay 0 although the record is written.
         s.Creator<KGeometryResourceTexturedPlaneCreator>(r)->CreatorParameters.LinesMode = 1;
       },
       Bytes().u16(18).f(1.0f).f(2.0f).u16(2).u16(3).u8(2), -1},
      {"cylinder", CreatorTypeCylinder, [](PublishScene&, KGeometryResource*) {},
       Bytes().u16(31).f(1.0f).f(2.0f).u16(20).u8(1), 8},
      {"sliced cylinder", CreatorTypeCylinder,
       [](PublishScene& s, KGeometryResource* r) {
         auto& p = s.Creator<KGeometryResourceCylinderCreator>(r)->CreatorParameters;
         // Slicing replaces code 31 with 32 and puts the angle, 180 by default, in front of the
         // line byte. Switching VerticalLines off takes that byte from 1 to 0.
         p.Slicing = true;
         p.VerticalLines = false;
       },
       Bytes().u16(32).f(1.0f).f(2.0f).u16(20).f(180.0f).u8(0), 9},
      {"extruded sphere", CreatorTypeExtrudedSphere,
       [](PublishScene& s, KGeometryResource* r) {
         auto& p = s.Creator<KGeometryResourceExtrudedSphereCreator>(r)->CreatorParameters;
         p.BottomAndTop = false;  // bit 3; all lines stays on as bit 2
       },
       Bytes().u16(30).f(0.5f).u16(9).u8(0x06).f(50.0f).f(60.0f).f(0.1f).f(0.5f), 16},
      {"straight arrow", CreatorTypeArrow, [](PublishScene&, KGeometryResource*) {},
       Bytes().u16(33).u8(0).f(0.0f).f(4.0f).u16(10).f(0.2f).f(0.2f).f(0.8f).f(0.6f), 15},
      {"gear", CreatorTypeGear,
       [](PublishScene& s, KGeometryResource* r) {
         // Twist lands in the second u16 after the five sizes, 45 here; its neighbours keep their
         // defaults, so a shifted field would be noticed.
         s.Creator<KGeometryResourceGearCreator>(r)->CreatorParameters.Twist = 45;
       },
       Bytes().u16(36).u8(0).u16(10).f(0.25f).f(0.5f).f(1.0f).f(0.25f).f(0.5f).u16(1).u16(45).f(
           0.0f),
       14},
  };
  for (const Case& c : cases) {
    PublishScene s;
    KGeometryResource* resource = s.AddResource(kResource, c.type, static_cast<int>(kMaterial));
    // The set functions dereference the creator, so the test stops here if the type produced none.
    ASSERT_NE(resource->Creator, nullptr) << c.name;
    c.set(s, resource);
    s.AddInstance(1, kResource);
    Written w = WriteScene(s.scene);
    // A failed or truncated publish gives an empty record, which equals none of the expected ones,
    // so w.ok needs no check of its own.
    EXPECT_EQ(CreatorRecord(w), c.expected.v) << c.name;
    // Walks through the whole table of counters and not just the expected slot, so a creator
    // counted under a second slot fails too.
    for (int slot = 0; slot < KPublishSelection::SlotCount; ++slot)
      EXPECT_EQ(w.selection.creatorUses[static_cast<std::size_t>(slot)], slot == c.slot ? 1 : 0)
          << c.name << " slot " << slot;
  }
}

TEST(KSceneRecordWriter, ResourceFramingSmoothAngleAndMaterial) {
  PublishScene s;
  KGeometryResource* resource = s.AddResource(kResource, CreatorTypeBox, 7);
  auto* creator = KGeometryResourceBaseCreator::Of(resource);
  // Distortion belongs to the creator's common parameters but is written with the resource
  // material in record 16: type 1 and range 0.25 follow the material id 7.
  creator->Parameters.DistortionType = 1;
  creator->Parameters.DistortionMaxRange = 0.25f;
  s.AddInstance(1, kResource);
  const std::vector<std::uint8_t> body = Body(WriteScene(s.scene));
  // A single instance of a box gives the complete frame in order: resource 3, smooth angle 53,
  // creator 24, resource material 16, instance 2. The cosine at offset 8, behind 2 + 4 + 2 bytes,
  // is copied from the output so that the rest can be compared exactly; its value is checked
  // separately below.
  const std::vector<std::uint8_t> expected = Bytes()
                                                 .u16(3)
                                                 .u32(kResource)
                                                 .u16(53)
                                                 .f(FloatAt(body, 8))
                                                 .u16(24)
                                                 .f(1.0f)
                                                 .u16(16)
                                                 .u32(7)
                                                 .u8(1)
                                                 .f(0.25f)
                                                 .u16(2)
                                                 .u32(1)
                                                 .u32(kResource)
                                                 .u32(0)
                                                 .u8(0)
                                                 .f3(0, 0, 0)
                                                 .f3(0, 0, 0)
                                                 .f3(1, 1, 1)
                                                 .u32(0)
                                                 .u32(0)
                                                 .u32(0)
                                                 .v;
  EXPECT_EQ(body, expected);
  // This is the cosine of 30 degrees, the smoothing angle the resource has without being changed.
  EXPECT_NEAR(FloatAt(body, 8), 0.86603f, 1e-5f);

  struct Angle {
    int degrees;
    float cosine;
  };
  // The ends of the range. At 0 degrees the cosine is exactly 1, while at 90 it has to come out as
  // a small positive number rather than as 0 or the tiny negative value that rounding can give.
  for (const Angle& a : {Angle{0, 1.0f}, Angle{90, 0.0000463f}}) {
    const float c = KSceneRecordWriter::SmoothCosine(a.degrees);
    EXPECT_NEAR(c, a.cosine, 1e-7f) << a.degrees;
    EXPECT_NE(c, 0.0f);
  }
}

TEST(KSceneRecordWriter, BentArrowWritesItsBendRadius) {
  PublishScene s;
  KGeometryResource* resource = s.AddResource(kResource, CreatorTypeArrow);
  s.Creator<KGeometryResourceArrowCreator>(resource)->CreatorParameters.Alfa = 90;
  s.AddInstance(1, kResource);
  const std::vector<std::uint8_t> record = CreatorRecord(WriteScene(s.scene));
  // Code 2, one byte, angle 4, radius 4, segments 2 and four sizes of 4 bytes make 29. The offsets
  // 3 and 7 read below depend on this layout.
  ASSERT_EQ(record.size(), 29u);
  EXPECT_EQ(FloatAt(record, 3), 90.0f);
  // The second float is 4.0 for the straight arrow, its length. For a bent one it becomes the
  // radius of the arc with that length: 4 / (90 degrees in radians) = 4 / 1.5708 = 2.5465.
  EXPECT_NEAR(FloatAt(record, 7), 2.5465f, 1e-4f);
}

TEST(KSceneRecordWriter, ExtrudeContours) {
  struct Case {
    const char* name;
    int type;
    bool closed;
    unsigned code;
    unsigned flags;
    int slot;
  };
  // Bit 0x01 stands for a closed profile: the two radial cases differ in nothing else, 0x0D
  // against 0x0C. Bit 0x02 is the cap, which the closed linear extrude has and the closed radial
  // one lacks, hence 0x0F against 0x0D.
  const std::vector<Case> cases = {
      {"closed linear with its cap", CreatorTypeLinearExtrude, true, 35, 0x0F, 5},
      {"closed radial, which has no cap", CreatorTypeRadialExtrude, true, 34, 0x0D, 3},
      {"open radial", CreatorTypeRadialExtrude, false, 34, 0x0C, 3},
  };
  for (const Case& c : cases) {
    PublishScene s;
    KGeometryResource* resource = s.AddResource(kResource, c.type);
    // Profile points are stored in thousandths with y pointing the other way. The point (1500,
    // 2000) is therefore expected as 1.5 and -2.0. Closing the contour adds no fifth point: the
    // count is 4 in each case and the flag byte alone tells them apart.
    ASSERT_TRUE(
        SetProfile(resource, {{1500, 2000}, {2500, 2000}, {2500, 3000}, {1500, 3000}}, c.closed));
    s.AddInstance(1, kResource);
    Written w = WriteScene(s.scene);
    // Height and segments are read back from the creator, so this test fixes their place in the
    // record and leaves their default values open.
    const auto& p = s.Creator<KGeometryResourceExtrudeCreator>(resource)->CreatorParameters;
    const std::vector<std::uint8_t> expected = Bytes()
                                                   .u16(c.code)
                                                   .u16(1)
                                                   .u16(4)
                                                   .u8(2)
                                                   .f(1.5f)
                                                   .f(-2.0f)
                                                   .u8(2)
                                                   .f(2.5f)
                                                   .f(-2.0f)
                                                   .u8(2)
                                                   .f(2.5f)
                                                   .f(-3.0f)
                                                   .u8(2)
                                                   .f(1.5f)
                                                   .f(-3.0f)
                                                   .f(p.Height)
                                                   .u16(static_cast<unsigned>(p.Segments))
                                                   .u8(c.flags)
                                                   .v;
    // Comparing hex text rather than vectors gives a readable difference when a long contour
    // record does not match.
    EXPECT_EQ(Hex(CreatorRecord(w)), Hex(expected)) << c.name;
    EXPECT_EQ(w.selection.creatorUses[static_cast<std::size_t>(c.slot)], 1) << c.name;
  }
}

TEST(KSceneRecordWriter, LetterContoursNumberTheirNewPoints) {
  PublishScene s;
  KGeometryResource* letter = s.AddResource(kResource, CreatorTypeLetter);
  auto* font = s.Creator<KGeometryResourceFontCreator>(letter);
  ASSERT_NE(font, nullptr);
  // Contour entries refer to these vertices by index. The fourth lies away from the others so that
  // its coordinates cannot be mistaken for theirs in the record.
  letter->Vertices = {KVertex(KPoint(0, 0, 0)), KVertex(KPoint(1, 0, 0)), KVertex(KPoint(1, 1, 0)),
                      KVertex(KPoint(5, 5, 0))};
  // Vertex 2 is new twice: a repeat names its later number. Vertex 9 was
  // never new: its repeat names 0.
  font->Contours = {{{0, 1, 0}, {1, 1, 1}, {2, 1, 0}, {0, 0, 0}},
                    {{3, 1, 0}, {2, 1, 1}, {2, 0, 1}, {9, 0, 0}}};
  // Segments 3, height 0.5 and a switch that is off. The height is written first, then the
  // segments, then the flag byte 0x03; the text array test turns the switch on and gets 0x07.
  font->LetterParameters = {3, 0.5f, false};
  s.AddInstance(1, kResource);
  Written w = WriteScene(s.scene);
  // The byte before each point adds 1 for a repeat and 2 if the entry's third value is set. A new
  // point carries x and y, a repeat a u16 number. Numbers run on across contours: vertices 0, 1
  // and 2 get 0 to 2, then vertex 3 gets 3 and vertex 2, being new again, gets 4. So {2, 0, 1}
  // becomes byte 3 with number 4, and {9, 0, 0} byte 1 with number 0.
  const std::vector<std::uint8_t> expected = Bytes()
                                                 .u16(35)
                                                 .u16(2)
                                                 .u16(4)
                                                 .u8(0)
                                                 .f(0)
                                                 .f(0)
                                                 .u8(2)
                                                 .f(1)
                                                 .f(0)
                                                 .u8(0)
                                                 .f(1)
                                                 .f(1)
                                                 .u8(1)
                                                 .u16(0)
                                                 .u16(4)
                                                 .u8(0)
                                                 .f(5)
                                                 .f(5)
                                                 .u8(2)
                                                 .f(1)
                                                 .f(1)
                                                 .u8(3)
                                                 .u16(4)
                                                 .u8(1)
                                                 .u16(0)
                                                 .f(0.5f)
                                                 .u16(3)
                                                 .u8(0x03)
                                                 .v;
  EXPECT_EQ(CreatorRecord(w), expected);
  EXPECT_EQ(w.selection.creatorUses[5], 1);
}

TEST(KSceneRecordWriter, TextArrayWritesItsLettersAtTheirIds) {
  PublishScene s;
  KGeometryResourceArray* text = s.AddArray(kResource);
  // The array holds references: the letter's id and its offset within the text. The letter itself
  // is an ordinary resource, added in the next step.
  text->Elements.push_back({kResource + 1, KVector(0.5f, 0, 0)});
  // No instance names the letter. It is published because the array that the instance uses lists
  // it.
  KGeometryResource* letter = s.AddResource(kResource + 1, CreatorTypeLetter, 4);
  letter->Vertices = {KVertex(KPoint(2, 3, 0))};
  s.Creator<KGeometryResourceFontCreator>(letter)->Contours = {{{0, 1, 0}}};
  s.Creator<KGeometryResourceFontCreator>(letter)->LetterParameters = {10, 0.4f, true};
  s.AddInstance(1, kResource);
  const std::vector<std::uint8_t> body = Body(WriteScene(s.scene));
  // The array comes first with record 37, its element list, smooth angle and material, and the
  // letter follows with a frame of its own. Offset 26 is the array's cosine, behind 2 + 4 + 2 + 4
  // + 12 + 2 bytes. Using it for the letter too requires both smoothing angles to be equal. The
  // letter keeps its material 4 while the array has 0.
  const Bytes expected = Bytes()
                             .u16(37)
                             .u32(kResource)
                             .u16(1)
                             .u32(kResource + 1)
                             .f3(0.5f, 0, 0)
                             .u16(53)
                             .f(FloatAt(body, 26))
                             .u16(16)
                             .u32(0)
                             .u8(0)
                             .f(0.05f)
                             .u16(3)
                             .u32(kResource + 1)
                             .u16(53)
                             .f(FloatAt(body, 26))
                             .u16(35)
                             .u16(1)
                             .u16(1)
                             .u8(0)
                             .f(2)
                             .f(3)
                             .f(0.4f)
                             .u16(10)
                             .u8(0x07)
                             .u16(16)
                             .u32(4)
                             .u8(0)
                             .f(0.05f);
  // Just the beginning is compared, as the instance record follows; the size check keeps the cut
  // within the body.
  ASSERT_GE(body.size(), expected.v.size());
  EXPECT_EQ(Hex(std::vector<std::uint8_t>(body.begin(),
                                          body.begin() + static_cast<long>(expected.v.size()))),
            Hex(expected.v));
}

TEST(KSceneRecordWriter, ImportedMeshTravelsAsAMeshBlock) {
  PublishScene s;
  KGeometryResource* mesh = s.AddResource(kResource, CreatorTypeGeometry);
  mesh->Vertices = {KVertex(KPoint(0, 0, 0)), KVertex(KPoint(1, 0, 0)), KVertex(KPoint(0, 1, 0))};
  KGeometrySurface* surface = mesh->CreateSurface();
  ASSERT_NE(surface, nullptr);
  KFace face;
  face.a = 0, face.b = 1, face.c = 2;
  surface->Faces.push_back(face);
  s.AddInstance(1, kResource);
  const std::vector<std::uint8_t> body = Body(WriteScene(s.scene));
  // Record 15 carries vertex and face counts as u32 and face corners as u16. The corners go out in
  // reverse, so the face 0, 1, 2 is expected as 2, 1, 0. Smooth angle and material frame the mesh
  // as they do a primitive.
  const std::vector<std::uint8_t> expected = Bytes()
                                                 .u16(3)
                                                 .u32(kResource)
                                                 .u16(53)
                                                 .f(FloatAt(body, 8))
                                                 .u16(15)
                                                 .u32(3)
                                                 .f3(0, 0, 0)
                                                 .f3(1, 0, 0)
                                                 .f3(0, 1, 0)
                                                 .u32(1)
                                                 .u8(0)
                                                 .u16(2)
                                                 .u16(1)
                                                 .u16(0)
                                                 .u8(0)
                                                 .u16(16)
                                                 .u32(0)
                                                 .u8(0)
                                                 .f(0.05f)
                                                 .v;
  ASSERT_GE(body.size(), expected.size());
  EXPECT_EQ(
      std::vector<std::uint8_t>(body.begin(), body.begin() + static_cast<long>(expected.size())),
      expected);
}

TEST(KSceneRecordWriter, ResourceWithoutCreatorWritesItsRecordAlone) {
  PublishScene s;
  // Type 0 gives a resource without a creator. Its 6-byte record is followed at once by code 2 of
  // the instance, so neither smooth angle nor material record is written for it. The unused box
  // would show up in the same place.
  s.AddResource(kResource, 0);
  s.AddResource(kResource + 1, CreatorTypeBox);  // used by nobody
  s.AddInstance(1, kResource);
  const std::vector<std::uint8_t> body = Body(WriteScene(s.scene));
  ASSERT_GE(body.size(), 6u);
  EXPECT_EQ(std::vector<std::uint8_t>(body.begin(), body.begin() + 8),
            Bytes().u16(3).u32(kResource).u16(2).v);
}

// The bytes of the one instance's records after its 63-byte instance
// record, in a scene of a plain resource 0x200001.
std::vector<std::uint8_t> InstanceTail(const std::function<void(KGeometryInstanceParameters&)>& set,
                                       std::string* error = nullptr) {
  PublishScene s;
  s.AddResource(kResource, 0);
  // The id has bits above the low 20 on purpose; the record test that follows expects them to be
  // cut off.
  KGeometryInstance* instance = s.AddInstance(0x1234567, kResource);
  set(instance->Parameters);
  Written w = WriteScene(s.scene);
  // The message is handed out before the early return, because a refused publish is just when the
  // caller wants it. After a refusal the returned vector is empty, the same as for an instance
  // without extra records.
  if (error != nullptr) *error = w.error;
  if (!w.ok) return {};
  const std::vector<std::uint8_t> body = Body(w);
  EXPECT_GE(body.size(), 6u + 63u);
  // The plain resource takes 6 bytes, as it has neither smooth angle, creator nor material record,
  // and the instance record takes 63. What is left are the optional records.
  return std::vector<std::uint8_t>(body.begin() + 6 + 63, body.end());
}

TEST(KSceneRecordWriter, InstanceRecordAtTheOrigin) {
  PublishScene s;
  s.AddResource(kResource, 0);
  s.AddInstance(0x1234567, kResource);
  const std::vector<std::uint8_t> body = Body(WriteScene(s.scene));
  // The instance id 0x1234567 is written as 0x34567, its low 20 bits, while the resource id keeps
  // its upper bits. Position, rotation and scale follow as three floats each, and the three zeros
  // at the end are the key counts of its tracks.
  const std::vector<std::uint8_t> expected = Bytes()
                                                 .u16(3)
                                                 .u32(kResource)
                                                 .u16(2)
                                                 .u32(0x34567)
                                                 .u32(kResource)
                                                 .u32(0)
                                                 .u8(0)
                                                 .f3(0, 0, 0)
                                                 .f3(0, 0, 0)
                                                 .f3(1, 1, 1)
                                                 .hex("00000000 00000000 00000000")
                                                 .v;
  EXPECT_EQ(body, expected);
}

TEST(KSceneRecordWriter, InstancePivotClickAndMouseOverRecords) {
  struct Case {
    const char* name;
    std::function<void(KGeometryInstanceParameters&)> set;
    Bytes expected;
  };
  // Optional records appear just where a parameter asks for one. A pivot of 1e-16 counts as the
  // origin and gives no record, one of 0.001 gives record 13.
  const std::vector<Case> cases = {
      {"pivot within the tolerance",
       [](KGeometryInstanceParameters& p) { p.Pivot = KPoint(0, 0, 1e-16f); }, Bytes()},
      {"pivot", [](KGeometryInstanceParameters& p) { p.Pivot = KPoint(0, 0, 0.001f); },
       Bytes().u16(13).f3(0, 0, 0.001f)},
      {"link",
       [](KGeometryInstanceParameters& p) {
         // Record 46 holds a u16 length, the address without a terminator and the target as a u32,
         // so the three letters of abc take 11 bytes in all.
         p.MouseClickEvent = 1;
         p.LinkURL = "abc";
         p.LinkTarget = 1;
       },
       Bytes().hex("2E 00 03 00 61 62 63 01 00 00 00")},
      // The runtime takes the address one character a byte: the characters
      // up to U+00FF go as their byte, as they always did, every other one
      // as the escapes of its UTF-8, as a browser would send it.
      {"link with letters beyond Latin-1",
       [](KGeometryInstanceParameters& p) {
         // The first letter is U+00FC and goes out as the single byte FC. The second is beyond
         // U+00FF, so its UTF-8 bytes C5 81 become the six characters %C5%81. The length counts
         // what is written, 1 + 6 = 7, and not the four bytes stored.
         p.MouseClickEvent = 1;
         p.LinkURL = "\xC3\xBC\xC5\x81";  // "üŁ"
       },
       Bytes().hex("2E 00 07 00 FC 25 43 35 25 38 31 01 00 00 00")},
      {"photo target without a camera",
       [](KGeometryInstanceParameters& p) { p.MouseClickEvent = 2; }, Bytes()},
      {"photo target",
       [](KGeometryInstanceParameters& p) {
         // Event 2 alone gives no record, as the case before shows; it takes a camera id as well
         // to produce record 45.
         p.MouseClickEvent = 2;
         p.MouseClickCamera = 0x600002;
       },
       Bytes().u16(45).u32(10).u32(0x600002)},
      {"disable lines mode", [](KGeometryInstanceParameters& p) { p.MouseOverEvent = 6; },
       Bytes().u16(43).u8(6)},
      {"pause scene", [](KGeometryInstanceParameters& p) { p.MouseOverEvent = 14; },
       Bytes().u16(44)},
      {"fill colour",
       [](KGeometryInstanceParameters& p) {
         // The colour, move, rotate and scale events share one opening: code, a u32, the tween
         // type and three floats. The value the event works towards follows last, a colour here
         // and a vector for the other kinds.
         p.MouseOverEvent = 1;
         p.TweenType = 5;
       },
       Bytes().u16(38).u32(10).u8(5).f(1.0f).f(-1.0f).f(-1.0f).rgb(0xFF, 0xFF, 0xFF)},
      {"lines colour", [](KGeometryInstanceParameters& p) { p.MouseOverEvent = 2; },
       Bytes().u16(39).u32(10).u8(0).f(1.0f).f(-1.0f).f(-1.0f).rgb(0xFF, 0, 0)},
      {"move",
       [](KGeometryInstanceParameters& p) {
         p.MouseOverEvent = 11;
         p.MouseOverMove = KPoint(1, 2, 3);
       },
       Bytes().u16(40).u32(10).u8(0).f(1.0f).f(-1.0f).f(-1.0f).f3(1, 2, 3)},
      {"rotate", [](KGeometryInstanceParameters& p) { p.MouseOverEvent = 12; },
       Bytes().u16(41).u32(10).u8(0).f(1.0f).f(-1.0f).f(-1.0f).f3(0, 0, 0)},
      {"scale, with a pivot first",
       [](KGeometryInstanceParameters& p) {
         p.MouseOverEvent = 13;
         // With both present, the pivot record has to come before the mouse-over record.
         p.Pivot = KPoint(1, 0, 0);
       },
       Bytes().u16(13).f3(1, 0, 0).u16(42).u32(10).u8(0).f(1.0f).f(-1.0f).f(-1.0f).f3(1, 1, 1)},
  };
  for (const Case& c : cases) EXPECT_EQ(InstanceTail(c.set), c.expected.v) << c.name;
}

TEST(KSceneRecordWriter, OverlongFieldsRefuseThePublishNamingTheObject) {
  std::string error;
  InstanceTail(
      [](KGeometryInstanceParameters& p) {
        p.Name = "Door";
        p.MouseClickEvent = 1;
        // Lengths are u16 fields, so 65535 is the largest that can be written. One character more
        // must stop the publish, since cutting the number to 16 bits would turn 65536 into 0 and
        // put the records behind it out of step.
        p.LinkURL.assign(65536, 'a');
      },
      &error);
  EXPECT_NE(error.find("\"Door\""), std::string::npos) << error;
  // 65535 bytes still fit.
  const auto fits = InstanceTail([](KGeometryInstanceParameters& p) {
    p.MouseClickEvent = 1;
    p.LinkURL.assign(65535, 'a');
  });
  ASSERT_GE(fits.size(), 4u);
  EXPECT_EQ(std::vector<std::uint8_t>(fits.begin(), fits.begin() + 4),
            Bytes().u16(46).u16(65535).v);

  PublishScene s;
  KGeometryResource* resource = s.AddResource(kResource, CreatorTypeLinearExtrude);
  resource->Name = "Ribbon";
  // The same limit for the number of points in a contour, this time with the resource's name
  // expected in the message.
  SetProfile(resource, std::vector<KPoint2>(65536, KPoint2{1, 1}), false);
  s.AddInstance(1, kResource);
  Written w = WriteScene(s.scene);
  EXPECT_FALSE(w.ok);
  EXPECT_NE(w.error.find("\"Ribbon\""), std::string::npos) << w.error;

  PublishScene letters;
  KGeometryResource* letter = letters.AddResource(kResource, CreatorTypeLetter);
  letter->Name = "Glyph";
  letter->Vertices.assign(65537, KVertex(KPoint(0, 0, 0)));
  KContour contour;
  // All points are new, so their numbers run from 0 to 65536. Both the count of this contour and
  // the last number are beyond a u16.
  for (int i = 0; i < 65537; ++i) contour.emplace_back(i, 1, 0);
  KContour repeat;
  // Repeats vertex 65536, whose number is 65536 as well and does not fit the u16 that a repeat is
  // written with.
  repeat.emplace_back(65536, 0, 0);
  letters.Creator<KGeometryResourceFontCreator>(letter)->Contours = {{}, repeat};
  letters.Creator<KGeometryResourceFontCreator>(letter)->Contours.front() = contour;
  letters.AddInstance(1, kResource);
  w = WriteScene(letters.scene);
  EXPECT_FALSE(w.ok);
  EXPECT_NE(w.error.find("\"Glyph\""), std::string::npos) << w.error;
}

TEST(KSceneRecordWriter, GroupsWithPivotAndParent) {
  PublishScene s;
  s.AddGroup(0xA00001, 0xA00002)->Parameters.Pivot = KPoint(0, 0.5f, 0);
  // The first group still names this one as its parent in the expected bytes, although the hidden
  // group has no record of its own.
  s.AddGroup(0xA00002)->Parameters.Visible = false;  // hidden: not written
  const std::vector<std::uint8_t> body = Body(WriteScene(s.scene));
  EXPECT_EQ(Hex(body), Hex(Bytes()
                               .u16(11)
                               .u32(0xA00001)
                               .u32(0xA00002)
                               .f3(0, 0, 0)
                               .f3(0, 0, 0)
                               .f3(1, 1, 1)
                               .u32(0)
                               .u32(0)
                               .u32(0)
                               .u16(12)
                               .f3(0, 0.5f, 0)
                               .v));
}

TEST(KSceneRecordWriter, CamerasAndStartViews) {
  PublishScene s;
  KCamera* free = s.AddCamera(0x600001, KCamera::TypeFree);
  free->Parameters.MouseEventsZoom = true;
  KCamera* presentation = s.AddCamera(0x600002, KCamera::TypePresentation);
  presentation->Parameters.Visible = false;  // cameras are written anyway
  KSceneHeaderValues header;
  header.activeCameraId = 0x600002;
  Written w = WriteScene(s.scene, false, CameraView(), header);
  ASSERT_TRUE(w.ok);
  // Cuts off the last 8 bytes, the 6-byte start camera record and the 2-byte end record, which are
  // checked on their own further down. That leaves the camera records.
  const std::vector<std::uint8_t> cameras(w.bytes.begin() + 37, w.bytes.end() - 8);
  // A camera may have no target spline, and a missing one counts as zero keys.
  const std::size_t targetKeys =
      presentation->TargetSpline != nullptr ? presentation->TargetSpline->GetKeys().size() : 0;
  Bytes expected = Bytes().u16(6).u8(0).f(30.0f).u32(0x600001).u32(
      static_cast<std::uint32_t>(free->PositionSpline->GetKeys().size()));
  // The bytes built below hold no key data, so these checks stop the test early if a new camera
  // ever came with keys.
  ASSERT_EQ(free->PositionSpline->GetKeys().size(), 0u);
  ASSERT_EQ(presentation->PositionSpline->GetKeys().size(), 0u);
  ASSERT_EQ(targetKeys, 0u);
  // Each camera gives two records: the common record 6 with type, field of view, id and key
  // counts, then one for its type, 8 for the free camera and 9 for the presentation camera.
  expected.u32(0)
      .u32(0)
      .u16(8)
      .f3(0, 0, 0)
      .f3(0, 0, 0)
      .f3(-1.0f, 5.0f, 0.5f)
      .u16(6)
      .u8(3)
      .f(30.0f)
      .u32(0x600002)
      .u32(0)
      .u32(0)
      .u32(0)
      .u16(9)
      .f3(0, 0, 1.0f)
      .u8(3);
  EXPECT_EQ(cameras, expected.v);
  // The active camera is named by record 7 after the camera records, even though it is hidden in
  // the editor.
  EXPECT_EQ(std::vector<std::uint8_t>(w.bytes.end() - 8, w.bytes.end()),
            Bytes().u16(7).u32(0x600002).u16(0).v);

  struct View {
    const char* name;
    int kind;
    Bytes expected;
  };
  KProjectionInfo projection;
  projection.ViewAngles = KPoint(90, 0, 0);
  projection.Pan = KVector(1, 2, 3);
  // The record carries the view's scale: the zoom in the orthographic
  // views, the zoom over FOV / 11 in perspective (2 / (30 / 11) here).
  projection.Zoom = 2.0f;
  // Outside the camera view the start is described by record 5 instead of 7: a kind byte, the
  // angles, the pan and the scale. The kind byte is 0 for the top view and 1 for perspective.
  const std::vector<View> views = {
      {"top", KProjectionInfo::KindTop, Bytes().u16(5).u8(0).f3(90, 0, 0).f3(1, 2, 3).f(2.0f)},
      {"perspective", KProjectionInfo::KindPerspective,
       Bytes().u16(5).u8(1).f3(90, 0, 0).f3(1, 2, 3).f(2.0f / (30.0f / 11.0f))},
  };
  PublishScene empty;
  for (const View& v : views) {
    projection.ProjectionKind = v.kind;
    // Zoom is the same for both views, so the different last float shows that the scale is what
    // gets written: 2.0 from the top and 2 / (30 / 11), about 0.733, in perspective.
    projection.Scale = v.kind == KProjectionInfo::KindPerspective ? 2.0f / (30.0f / 11.0f) : 2.0f;
    Written view = WriteScene(empty.scene, false, projection);
    EXPECT_EQ(std::vector<std::uint8_t>(view.bytes.begin() + 37, view.bytes.end() - 2),
              v.expected.v)
        << v.name;
  }
  // From the camera view of a scene without an active camera.
  Written none = WriteScene(empty.scene);
  EXPECT_EQ(std::vector<std::uint8_t>(none.bytes.begin() + 37, none.bytes.end()),
            Bytes().u16(7).u32(0).u16(0).v);
}

TEST(KSceneRecordWriter, LightsAndHiddenObjects) {
  PublishScene s;
  KLight* point = s.AddLight(0x400001, KLight::TypePoint);
  point->Parameters.Color = KColor(0, 1, 0);
  s.AddLight(0x400002, KLight::TypeDirectional)->Parameters.Visible = false;
  // The same scene is published twice, first without and then with hidden objects, so the second
  // light's record is the only difference between the two streams.
  for (bool exportHidden : {false, true}) {
    Written w = WriteScene(s.scene, exportHidden);
    ASSERT_TRUE(w.ok);
    Bytes expected =
        Bytes().u16(7).u32(0).u16(10).u8(0).rgb(0, 0xFF, 0).u32(0x400001).u32(0).u32(0);
    if (exportHidden) {
      const KColor& c = s.scene.Objects().Lights().at(0x400002)->Parameters.Color;
      // The directional light keeps its default colour, which is read from the scene and split
      // into bytes: red in bits 16 to 23, green in 8 to 15, blue in 0 to 7.
      const auto rgb = static_cast<unsigned>(c.ToRGB());
      expected.u16(10)
          .u8(1)
          .rgb(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF)
          .u32(0x400002)
          .u32(0)
          .u32(0);
    }
    expected.u16(0);
    EXPECT_EQ(std::vector<std::uint8_t>(w.bytes.begin() + 37, w.bytes.end()), expected.v)
        << exportHidden;
  }
}

TEST(KSceneRecordWriter, TracksGoOutKeyByKey) {
  PublishScene s;
  KLight* light = s.AddLight(0x400001, KLight::TypePoint);
  light->Parameters.Color = KColor(0, 0, 0);
  // Nearly every field gets a value of its own, so that two swapped fields show in the comparison.
  KBezierControlPoint key;
  key.Frame = 5;
  key.Value = KPoint(1, 2, 3);
  key.InTangent = KVector(4, 5, 6);
  key.OutTangent = KVector(7, 8, 9);
  key.Interpolation = 1;
  key.EasingType = 4;
  key.EasingParam1 = 0.5f;
  // Marks the tangents as set by hand; the record is expected to carry them exactly as given. The
  // mark itself has no byte in the stream.
  key.ManualTangents = true;
  light->PositionSpline->SetControlPoint(key, nullptr);
  Written w = WriteScene(s.scene);
  ASSERT_TRUE(w.ok);
  // The key count 1 comes before the key, and the zero after it is the count of the light's second
  // track. A key is the frame, value, in tangent, out tangent, interpolation, easing type and
  // three easing parameters, of which the two left unset go out as -1.
  const std::vector<std::uint8_t> expected = Bytes()
                                                 .u16(10)
                                                 .u8(0)
                                                 .rgb(0, 0, 0)
                                                 .u32(0x400001)
                                                 .u32(1)
                                                 .u32(5)
                                                 .f3(1, 2, 3)
                                                 .f3(4, 5, 6)
                                                 .f3(7, 8, 9)
                                                 .u8(1)
                                                 .u8(4)
                                                 .f(0.5f)
                                                 .f(-1.0f)
                                                 .f(-1.0f)
                                                 .u32(0)
                                                 .u16(0)
                                                 .v;
  // Offset 43 is the 37 bytes of header and ambient record plus the 6-byte start camera record, so
  // the comparison begins at the light.
  EXPECT_EQ(std::vector<std::uint8_t>(w.bytes.begin() + 43, w.bytes.end()), expected);
}

}  // namespace

namespace {

// A scene of one 3D text in DejaVu Sans, saved and opened again.
std::unique_ptr<KScene> ReopenedText(const std::string& word) {
  KScene scene(nullptr);
  KGeometryInstance* instance = scene.CreateGeometryInstanceWithGeometryResourceArray(
      CreatorTypeText, "Text", "", nullptr, nullptr);
  // A function that returns a value cannot use ASSERT_NE, so the failure is recorded here and the
  // null return lets the caller stop.
  EXPECT_NE(instance, nullptr);
  if (instance == nullptr) return nullptr;
  auto* creator = dynamic_cast<KGeometryResourceTextCreator*>(
      scene.GetGeometryResource(instance->ResourceId)->Creator.get());
  creator->SetFontName("DejaVu Sans", false);
  creator->SetText(word, false);
  instance->SetName(word, false);
  std::ostringstream out;
  // Publishing from a reopened document makes the text pass through the saved form too, so letters
  // lost in saving or loading would show up in the published result.
  EXPECT_TRUE(KSceneDocumentWriter(scene).SaveDocument(out));
  auto loaded = std::make_unique<KScene>(nullptr);
  EXPECT_TRUE(loaded->LoadDocument(out.str()));
  return loaded;
}

}  // namespace

// A 3D text of Polish and Cyrillic letters, saved, opened and published,
// travels as its own letters: one letter record each, outlined from the
// font's glyphs, not the "?" an 8-bit text had made of them.
TEST(KSceneRecordWriter, ATextOfAnyLettersIsPublishedWithItsLetters) {
  // The literal is split in front of the d because a hex escape takes in as many hex digits as
  // follow: \xB3d would be read as one number. The nine UTF-8 bytes stand for five different
  // letters.
  const std::string word =
      "\xC5\x81\xC3\xB3"
      "d\xC5\xBA\xD0\x96";  // "ŁódźЖ"
  const std::unique_ptr<KScene> scene = ReopenedText(word);
  ASSERT_NE(scene, nullptr);
  const Written w = WriteScene(*scene);
  ASSERT_TRUE(w.ok) << w.error;
  // The slot is looked up by its method name instead of being written as a number. The name can be
  // null for a slot, so it is tested before a string is made from it.
  int letterSlot = -1;
  for (int slot = 0; slot <= KPublishSelection::LastMethodSlot; ++slot) {
    const char* name = KPublishSelection::CreatorMethodName(slot);
    if (name != nullptr && std::string(name) == "CreateLinearExtrude") letterSlot = slot;
  }
  ASSERT_GE(letterSlot, 0);
  // Letters are written with the linear extrude record, so they are counted in its slot, once for
  // each of the five.
  EXPECT_EQ(w.selection.creatorUses[static_cast<std::size_t>(letterSlot)], 5);
  EXPECT_EQ(w.selection.usedResources.size(), 6u) << "the text and its five letters";

  // The text an 8-bit page had kept of the word is other letters.
  const std::unique_ptr<KScene> replaced = ReopenedText(
      "?\xC3\xB3"
      "d??");
  ASSERT_NE(replaced, nullptr);
  const Written r = WriteScene(*replaced);
  ASSERT_TRUE(r.ok) << r.error;
  // The word has five characters but just three different ones, ?, ó and d. The repeated question
  // mark shares one letter resource, so the counter reaches 3 and not 5.
  EXPECT_EQ(r.selection.creatorUses[static_cast<std::size_t>(letterSlot)], 3);
  EXPECT_NE(w.bytes, r.bytes);
}
