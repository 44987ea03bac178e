// The publisher's records of a resource against those of the geometry
// oracle's encoder, whose records the runtime is checked to rebuild the
// editor's meshes from: for values inside their fields both write the same
// bytes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "primitives/kgeometryresourceboxcreator.h"
#include "primitives/kgeometryresourcecylindercreator.h"
#include "primitives/kgeometryresourcefontcreator.h"
#include "primitives/kgeometryresourceplanecreator.h"
#include "primitives/kgeometryresourcespherecreator.h"
#include "primitives/kgeometryresourcetoruscreator.h"
#include "publish/scenetestsupport.h"
#include "runtime/koraclerecordencoder.h"

namespace {

TEST(KSceneRecordWriterEncoder, ResourceRecordsEqualTheOracleEncoders) {
  struct Case {
    const char* name;
    int type;
    std::function<void(PublishScene&, KGeometryResource*)> set;
  };
  const auto none = [](PublishScene&, KGeometryResource*) {};
  const std::vector<Case> cases = {
      {"torus", CreatorTypeTorus, none},
      {"tiled torus", CreatorTypeTorus,
       [](PublishScene& s, KGeometryResource* r) {
         s.Creator<KGeometryResourceTorusCreator>(r)->CreatorParameters.Tiling = true;
       }},
      {"box", CreatorTypeBox, none},
      {"segmented box", CreatorTypeBox,
       [](PublishScene& s, KGeometryResource* r) {
         s.Creator<KGeometryResourceBoxCreator>(r)->CreatorParameters.Segments = 3;
       }},
      {"skew tiled box", CreatorTypeBox,
       [](PublishScene& s, KGeometryResource* r) {
         auto& p = s.Creator<KGeometryResourceBoxCreator>(r)->CreatorParameters;
         p.Tiling = p.SkewTiling = true;
       }},
      {"sphere", CreatorTypeSphere, none},
      {"tiled sphere", CreatorTypeSphere,
       [](PublishScene& s, KGeometryResource* r) {
         s.Creator<KGeometryResourceSphereCreator>(r)->CreatorParameters.Tiling = true;
       }},
      {"plane", CreatorTypePlane, none},
      {"tiled plane", CreatorTypePlane,
       [](PublishScene& s, KGeometryResource* r) {
         s.Creator<KGeometryResourcePlaneCreator>(r)->CreatorParameters.Tiling = true;
       }},
      {"textured plane", CreatorTypeTexturedPlane, none},
      {"cylinder", CreatorTypeCylinder, none},
      {"sliced cylinder", CreatorTypeCylinder,
       [](PublishScene& s, KGeometryResource* r) {
         s.Creator<KGeometryResourceCylinderCreator>(r)->CreatorParameters.Slicing = true;
       }},
      {"arrow", CreatorTypeArrow, none},
      {"gear", CreatorTypeGear, none},
      {"extruded sphere", CreatorTypeExtrudedSphere, none},
      {"linear extrude", CreatorTypeLinearExtrude,
       [](PublishScene&, KGeometryResource* r) {
         ASSERT_TRUE(SetProfile(r, {{0, 0}, {1500, 0}, {1500, 2000}, {0, 2000}}, true));
       }},
      {"radial extrude", CreatorTypeRadialExtrude,
       [](PublishScene&, KGeometryResource* r) {
         ASSERT_TRUE(SetProfile(r, {{0, 0}, {1500, 0}, {0, 2000}}, false));
       }},
      {"letter", CreatorTypeLetter,
       [](PublishScene& s, KGeometryResource* r) {
         r->Vertices = {KVertex(KPoint(0, 0, 0)), KVertex(KPoint(1, 0, 0)),
                        KVertex(KPoint(1, 1, 0))};
         s.Creator<KGeometryResourceFontCreator>(r)->Contours = {
             {{0, 1, 0}, {1, 1, 1}, {2, 1, 0}, {0, 0, 0}}};
       }},
  };
  for (const Case& c : cases) {
    PublishScene s;
    KGeometryResource* resource = s.AddResource(0x200001, c.type, 3);
    c.set(s, resource);
    std::vector<std::uint8_t> encoded;
    KOracleRecordEncoder encoder;
    ASSERT_TRUE(encoder.Encode(*resource, encoded)) << c.name << ": " << encoder.GetError();
    s.AddInstance(1, 0x200001);
    const std::vector<std::uint8_t> body = Body(WriteScene(s.scene));
    ASSERT_GE(body.size(), 63u) << c.name;
    // Less the instance record.
    EXPECT_EQ(Hex(std::vector<std::uint8_t>(body.begin(), body.end() - 63)), Hex(encoded))
        << c.name;
  }
}

}  // namespace
