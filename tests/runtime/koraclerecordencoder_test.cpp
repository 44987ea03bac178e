#include "runtime/koraclerecordencoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mesh/kgeometryresource.h"
#include "primitives/kgeometryresourcearrowcreator.h"
#include "primitives/kgeometryresourceboxcreator.h"
#include "primitives/kgeometryresourceextrudecreator.h"
#include "primitives/kgeometryresourceextrudedspherecreator.h"
#include "primitives/kgeometryresourcespherecreator.h"
#include "primitives/kgeometryresourcetoruscreator.h"
#include "primitives/kshape2.h"
#include "primitives/kshape2layer.h"

namespace {

KGeometryResourceBaseCreator* Base(KGeometryResource& resource) {
  return static_cast<KGeometryResourceBaseCreator*>(resource.Creator.get());
}

// Expected bytes, written field by field as the record layout gives them.
class ExpectedBytes {
 public:
  ExpectedBytes& U8(unsigned v) {
    bytes.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  ExpectedBytes& U16(unsigned v) { return U8(v & 0xFF).U8(v >> 8); }
  ExpectedBytes& U32(std::uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  ExpectedBytes& F(float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    return U32(bits);
  }
  std::vector<std::uint8_t> bytes;
};

std::unique_ptr<KGeometryResource> Make(int type) {
  return std::make_unique<KGeometryResource>(nullptr, nullptr, 0x1234, 0, type, "", "");
}

// The creator record alone: the records between the resource and smooth
// angle records (10 bytes) and the material record (11 bytes).
std::vector<std::uint8_t> CreatorRecord(KGeometryResource& resource) {
  KOracleRecordEncoder encoder;
  std::vector<std::uint8_t> out;
  EXPECT_TRUE(encoder.Encode(resource, out)) << encoder.GetError();
  if (out.size() < 21) return {};
  return {out.begin() + 12, out.end() - 11};
}

TEST(KOracleRecordEncoderTest, ResourceGroupFramesTheCreatorRecord) {
  auto box = Make(CreatorTypeBox);
  Base(*box)->Parameters.SmoothAngle = 0;
  Base(*box)->Parameters.MaterialId = 0;
  Base(*box)->Parameters.DistortionType = 1;
  Base(*box)->Parameters.DistortionMaxRange = 0.25f;
  KOracleRecordEncoder encoder;
  std::vector<std::uint8_t> out;
  ASSERT_TRUE(encoder.Encode(*box, out));
  const auto expected = ExpectedBytes()
                            .U16(3)
                            .U32(0x1234)
                            .U16(53)
                            .F(1.0f)
                            .U16(24)
                            .F(1.0f)
                            .U16(16)
                            .U32(0)
                            .U8(1)
                            .F(0.25f)
                            .bytes;
  EXPECT_EQ(out, expected);
  // 90 degrees with the factor 3.1415 is not quite a right angle.
  EXPECT_NEAR(KOracleRecordEncoder::SmoothCosine(90), 0.0000463, 1e-7);
  EXPECT_NEAR(KOracleRecordEncoder::SmoothCosine(30), 0.86603, 1e-5);
}

// The record each creator's class and switches choose, field by field.
TEST(KOracleRecordEncoderTest, CreatorRecordsFollowTheLayout) {
  struct Case {
    const char* what;
    int type;
    std::function<void(KGeometryResourceBaseCreator*)> setup;
    std::vector<std::uint8_t> expected;
  };
  auto torus = [](auto* c) {
    return &static_cast<KGeometryResourceTorusCreator*>(c)->CreatorParameters;
  };
  auto box = [](auto* c) {
    return &static_cast<KGeometryResourceBoxCreator*>(c)->CreatorParameters;
  };
  auto sphere = [](auto* c) {
    return &static_cast<KGeometryResourceSphereCreator*>(c)->CreatorParameters;
  };
  auto arrow = [](auto* c) {
    return &static_cast<KGeometryResourceArrowCreator*>(c)->CreatorParameters;
  };
  auto studded = [](auto* c) {
    return &static_cast<KGeometryResourceExtrudedSphereCreator*>(c)->CreatorParameters;
  };
  const std::vector<Case> cases = {
      {"torus without tiling", CreatorTypeTorus, [&](auto* c) { torus(c)->Radius2Lines = false; },
       ExpectedBytes().U16(4).F(1.0f).F(0.3f).U16(15).U16(30).U8(1).bytes},
      {"tiled torus: sums, counts that do not fit, an offset beyond its period", CreatorTypeTorus,
       [&](auto* c) {
         auto* p = torus(c);
         p->Tiling = true;
         p->LogicalSum = 0;
         p->Sides2 = -5;
         p->Sides1 = 70000;
         p->FilledAxis1 = 2;
         p->EmptyAxis1 = 3;
         p->OffsetAxis1 = 12;
         p->FilledAxis2 = -1;
         p->EmptyAxis2 = 100000;
         p->OffsetAxis2 = 70000;
       },
       ExpectedBytes()
           .U16(14)
           .F(1.0f)
           .F(0.3f)
           .U16(0)
           .U16(0xFFFF)
           .U8(1)
           .U16(2)
           .U16(3)
           .U16(2)
           .U16(1)
           .U16(0xFFFF)
           .U16(0xFFFF)
           .bytes},
      {"box of one segment", CreatorTypeBox, [](auto*) {}, ExpectedBytes().U16(24).F(1.0f).bytes},
      {"box of two segments, skew lines", CreatorTypeBox,
       [&](auto* c) {
         box(c)->Segments = 2;
         box(c)->LinesMode = 2;
       },
       ExpectedBytes().U16(25).U8(0).F(1.0f).U16(2).U8(3).bytes},
      {"box of a lines mode beyond the three", CreatorTypeBox,
       [&](auto* c) {
         box(c)->Segments = 3;
         box(c)->LinesMode = 9;
       },
       ExpectedBytes().U16(25).U8(0).F(1.0f).U16(3).U8(1).bytes},
      {"tiled box", CreatorTypeBox, [&](auto* c) { box(c)->Tiling = true; },
       ExpectedBytes()
           .U16(26)
           .U8(2)
           .F(1.0f)
           .U16(1)
           .U16(3)
           .U16(1)
           .U16(0)
           .U16(1)
           .U16(2)
           .U16(0)
           .bytes},
      {"skew-tiled box", CreatorTypeBox,
       [&](auto* c) {
         box(c)->Tiling = true;
         box(c)->SkewTiling = true;
       },
       ExpectedBytes()
           .U16(27)
           .U8(2)
           .F(1.0f)
           .U16(1)
           .U16(3)
           .U16(1)
           .U16(0)
           .U16(1)
           .U16(2)
           .U16(0)
           .bytes},
      {"sphere with circles only", CreatorTypeSphere,
       [&](auto* c) { sphere(c)->VerticalLines = false; },
       ExpectedBytes().U16(28).F(1.0f).U16(30).U8(0).U8(2).bytes},
      {"tiled sphere with XOR", CreatorTypeSphere,
       [&](auto* c) {
         sphere(c)->Tiling = true;
         sphere(c)->LogicalSum = 2;
       },
       ExpectedBytes()
           .U16(29)
           .F(1.0f)
           .U16(30)
           .U8(4)
           .U16(1)
           .U16(1)
           .U16(0)
           .U16(1)
           .U16(1)
           .U16(0)
           .bytes},
      {"extruded sphere: all lines bit 2, bottom and top bit 3", CreatorTypeExtrudedSphere,
       [&](auto* c) { studded(c)->BaseFaces = false; },
       ExpectedBytes().U16(30).F(0.5f).U16(9).U8(4 | 8).F(50.0f).F(60.0f).F(0.1f).F(0.5f).bytes},
      {"straight arrow", CreatorTypeArrow, [](auto*) {},
       ExpectedBytes().U16(33).U8(0).F(0.0f).F(4.0f).U16(10).F(0.2f).F(0.2f).F(0.8f).F(0.6f).bytes},
      {"arrow bent by 90 degrees", CreatorTypeArrow, [&](auto* c) { arrow(c)->Alfa = 90; },
       ExpectedBytes()
           .U16(33)
           .U8(0)
           .F(90.0f)
           .F(static_cast<float>(4.0 * 180.0 / (90 * M_PI)))
           .U16(10)
           .F(0.2f)
           .F(0.2f)
           .F(0.8f)
           .F(0.6f)
           .bytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto resource = Make(c.type);
    c.setup(Base(*resource));
    resource->Creator->Create();
    EXPECT_EQ(CreatorRecord(*resource), c.expected);
  }
}

// A profile's points: x times 0.001, y times -0.001, all smooth; the flags
// tell a closed profile and a cap that was cut.
TEST(KOracleRecordEncoderTest, ProfileContoursAndTheirFlags) {
  struct Case {
    bool radial, closed;
    unsigned flags;
  };
  for (const Case& c :
       {Case{true, true, 0x0D}, Case{false, true, 0x0F}, Case{false, false, 0x0C}}) {
    SCOPED_TRACE(c.flags);
    auto resource = Make(c.radial ? CreatorTypeRadialExtrude : CreatorTypeLinearExtrude);
    auto* extrude = static_cast<KGeometryResourceExtrudeCreator*>(resource->Creator.get());
    for (const KPoint2& p :
         {KPoint2(1500, 2000), KPoint2(3000, 2000), KPoint2(3000, 4000), KPoint2(1500, 4000)}) {
      KShape2Point point;
      point.Position = p;
      extrude->GetProfile()->Layers[0]->Points.push_back(point);
    }
    extrude->GetProfile()->Flags.Closed = c.closed;
    extrude->CreatorParameters.Height = 0.4f;
    extrude->CreatorParameters.Segments = 10;
    extrude->Create();
    ExpectedBytes expected;
    expected.U16(c.radial ? 34 : 35).U16(1).U16(4);
    for (const auto& [x, y] : {std::pair{1.5f, -2.0f}, {3.0f, -2.0f}, {3.0f, -4.0f}, {1.5f, -4.0f}})
      expected.U8(2).F(x).F(y);
    expected.F(0.4f).U16(10).U8(c.flags);
    EXPECT_EQ(CreatorRecord(*resource), expected.bytes);
  }
}

TEST(KOracleRecordEncoderTest, CreatorsWithoutARecordAreRefused) {
  auto geometry = Make(CreatorTypeGeometry);
  KOracleRecordEncoder encoder;
  std::vector<std::uint8_t> out;
  EXPECT_FALSE(encoder.Encode(*geometry, out));
  EXPECT_EQ(encoder.GetError(), "the creator writes no creator record");
}

}  // namespace
