/*
 * Checks the gear mesh: its size, its closedness over many parameter sets, which edges are drawn,
 * and how twist and taper move the layers. The tests depend on a fixed order. Vertices run tooth
 * by tooth, then ring by ring from bottom to top, with six to a ring: bore, four outer profile
 * points, bore. Faces also run tooth by tooth, and a tooth's wall layers start after its first six
 * faces.
 */
#include "primitives/kgeometryresourcegearcreator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "creatortestsupport.h"
#include "support/meshcheck.h"

namespace {

KGeometryResourceGearCreator* Gear(KGeometryResource* resource) {
  return dynamic_cast<KGeometryResourceGearCreator*>(resource->Creator.get());
}

void Build(KGeometryResource* resource, const KGeometryResourceGearCreatorParameters& p) {
  KGeometryResourceGearCreatorParameters copy = p;
  Gear(resource)->ExchangeParameters(copy);
  ASSERT_TRUE(Gear(resource)->Create());
}

// The result lies between -180 and 180 degrees, so expected angles must stay in that range.
double Angle(const KPoint& p) { return std::atan2(p.y, p.x) * 180 / M_PI; }

TEST(KGeometryResourceGearCreator, DefaultGear) {
  CreatorWorld world;
  KGeometryResource* gear = world.Make(CreatorTypeGear);
  ASSERT_NE(Gear(gear), nullptr);
  ASSERT_EQ(VertexCount(*gear), 120);
  ASSERT_EQ(FaceCount(*gear), 240);
  EXPECT_TRUE(MeshCheck::IsSoundClosedMesh(*gear));
  const auto& v = gear->Vertices;
  EXPECT_EQ(std::make_tuple(v[0].Position.x, v[0].Position.y, v[0].Position.z),
            std::make_tuple(0.5f, 0.0f, -0.125f));
  EXPECT_EQ(std::make_tuple(v[1].Position.x, v[1].Position.y), std::make_tuple(1.0f, 0.0f));
  // Ten teeth take 36 degrees each, so point 3 of the first tooth stands half a tooth on, at 18.
  EXPECT_NEAR(Angle(v[3].Position), 18.0, 1e-4);
  EXPECT_NEAR(std::hypot(v[3].Position.x, v[3].Position.y), 1.25, 1e-6);
  // With one segment a tooth has two rings of six, so the height changes every six vertices: 0 to
  // 5 are at the bottom, 6 to 11 at the top, and 12 starts the next tooth.
  for (size_t k = 0; k < v.size(); ++k)
    EXPECT_EQ(v[k].Position.z, (k / 6) % 2 == 0 ? -0.125f : 0.125f) << k;
  // Only the bore is smooth: four faces a tooth.
  int smooth = 0;
  // Summing the flags counts the smooth faces as long as a flag is 0 or 1.
  for (const KFace& face : gear->Surfaces[0]->Faces) smooth += face.ShadingFlags;
  EXPECT_EQ(smooth, 4 * 10);
}

TEST(KGeometryResourceGearCreator, EveryFormIsAClosedOutwardMesh) {
  struct Size {
    int teeth, segments;
  };
  // Three teeth with one segment is the smallest form here. The 50 by 50 gear already has 15300
  // vertices and 30600 faces, so the loops below let it through only once.
  for (const Size& size : {Size{3, 1}, Size{3, 2}, Size{10, 3}, Size{10, 7}, Size{50, 50}}) {
    {
      const int teeth = size.teeth;
      const int segments = size.segments;
      for (int twist : {0, 90, 180}) {
        for (float taper : {0.0f, 1.0f}) {
          for (float base : {0.0f, 0.5f, 1.0f}) {
            // The largest gear once, with every option at its far end.
            if (teeth == 50 && (twist != 180 || taper == 0.0f || base != 1.0f)) continue;
            SCOPED_TRACE(::testing::Message()
                         << "teeth " << teeth << " segments " << segments << " twist " << twist
                         << " taper " << taper << " base " << base);
            CreatorWorld world;
            KGeometryResource* gear = world.Make(CreatorTypeGear);
            KGeometryResourceGearCreatorParameters p;
            p.Teeth = teeth;
            p.Segments = segments;
            p.Twist = twist;
            p.Taper = taper;
            p.Base = base;
            Build(gear, p);
            // Each tooth has segments + 1 rings of six vertices, because neighbouring layers share
            // a ring. Its faces are twelve a layer, two for each of the six ring pieces, plus
            // twelve for both ends.
            ASSERT_EQ(VertexCount(*gear), teeth * (6 * segments + 6));
            ASSERT_EQ(FaceCount(*gear), teeth * (12 * segments + 12));
            ASSERT_TRUE(MeshCheck::IsSoundClosedMesh(*gear));
          }
        }
      }
    }
  }
}

TEST(KGeometryResourceGearCreator, WallEdgeTablesFollowTheLayer) {
  // Columns: one layer; bottom layer; middle even; middle odd; top even;
  // top odd.
  const int tables[6][12] = {
      {3, 6, 5, 3, 3, 6, 5, 3, 4, 1, 2, 4}, {3, 4, 5, 1, 3, 4, 5, 1, 4, 0, 0, 4},
      {2, 4, 4, 1, 2, 4, 4, 1, 0, 0, 0, 0}, {4, 1, 2, 4, 4, 1, 2, 4, 0, 0, 0, 0},
      {2, 6, 4, 3, 2, 6, 4, 3, 0, 1, 2, 0}, {4, 3, 2, 6, 4, 3, 2, 6, 0, 1, 2, 0},
  };
  struct Case {
    int segments;
    // The parity is that of the layer index counted from 0. With four segments layer 0 is the
    // bottom, 1 is odd, 2 is even and 3 is the top one and odd, which gives columns 1, 3, 2, 5.
    std::vector<int> columns;  // by layer
  };
  for (const Case& c : {Case{1, {0}}, Case{2, {1, 5}}, Case{3, {1, 3, 4}}, Case{4, {1, 3, 2, 5}},
                        Case{5, {1, 3, 2, 3, 4}}}) {
    SCOPED_TRACE(::testing::Message() << "segments " << c.segments);
    CreatorWorld world;
    KGeometryResource* gear = world.Make(CreatorTypeGear);
    Gear(gear)->SetSegments(c.segments, true);
    const auto& faces = gear->Surfaces[0]->Faces;
    const size_t perTooth = static_cast<size_t>(12 * c.segments + 12);
    // The first and the last tooth are checked, since the last one joins back to the first.
    for (size_t tooth : {size_t{0}, size_t{9}}) {
      for (int layer = 0; layer < c.segments; ++layer) {
        for (int k = 0; k < 12; ++k) {
          // With three segments a tooth has 48 faces, so layer 2 of tooth 9 starts at 9 * 48 + 6 +
          // 24 = 462.
          const size_t f = tooth * perTooth + 6 + 12 * static_cast<size_t>(layer) + k;
          EXPECT_EQ(EdgeBits(faces[f]), tables[c.columns[static_cast<size_t>(layer)]][k])
              << "tooth " << tooth << " layer " << layer << " face " << k + 1;
        }
      }
    }
  }
}

TEST(KGeometryResourceGearCreator, WireframeShowsOutlinesAndOuterVerticalsOnly) {
  CreatorWorld world;
  KGeometryResource* gear = world.Make(CreatorTypeGear);
  KGeometryResourceGearCreatorParameters p;
  p.Segments = 3;
  Build(gear, p);
  int outline = 0;
  int verticals = 0;
  for (const auto& [u, v] : GetFlaggedEdges(*gear).edges) {
    const KPoint& a = gear->Vertices[static_cast<size_t>(u)].Position;
    const KPoint& b = gear->Vertices[static_cast<size_t>(v)].Position;
    // Exact comparison works because the vertices of a ring share one height; edges between rings
    // take the other branch.
    if (a.z == b.z) {
      EXPECT_TRUE(std::fabs(a.z) == 0.125f) << "a line inside the wall: " << u << "-" << v;
      ++outline;
    } else {
      EXPECT_FLOAT_EQ(a.x, b.x) << "a slanted line: " << u << "-" << v;
      EXPECT_FLOAT_EQ(a.y, b.y) << "a slanted line: " << u << "-" << v;
      // The bore has radius 0.5 and the profile at least 1, so 0.75 separates the two.
      EXPECT_GT(std::hypot(a.x, a.y), 0.75) << "a line on the bore";
      ++verticals;
    }
  }
  // Per tooth and cap: four outer profile pieces and two bore pieces; per
  // tooth and layer the vertical edges at G1 to G4.
  EXPECT_EQ(outline, 2 * 10 * 6);
  EXPECT_EQ(verticals, 10 * 3 * 4);
}

TEST(KGeometryResourceGearCreator, TwistTurnsAndTaperWidensTheLayers) {
  CreatorWorld world;
  KGeometryResource* gear = world.Make(CreatorTypeGear);
  KGeometryResourceGearCreatorParameters p;
  p.Twist = 90;
  p.Segments = 3;
  p.Taper = 1.0f;
  Build(gear, p);
  const auto& v = gear->Vertices;
  for (int layer = 0; layer <= 3; ++layer) {
    const size_t h = static_cast<size_t>(6 * layer);
    // A twist of 90 degrees is spread evenly over three layers, so the rings of the first tooth
    // stand at 0, 30, 60 and 90.
    EXPECT_NEAR(Angle(v[h].Position), 30.0 * layer, 1e-3) << layer;
    EXPECT_NEAR(std::hypot(v[h].Position.x, v[h].Position.y), 0.5, 1e-6) << "bore";
    // Taper 1 doubles the outer radius by the last ring, in equal steps: 1, 1.33, 1.67, 2. The
    // bore points at 0 and 5 keep 0.5.
    EXPECT_NEAR(std::hypot(v[h + 1].Position.x, v[h + 1].Position.y), 1.0 + layer / 3.0, 1e-5);
    EXPECT_NEAR(std::hypot(v[h + 5].Position.x, v[h + 5].Position.y), 0.5, 1e-6) << "bore";
  }
  Gear(gear)->SetSegments(1, true);
  // With one segment the second ring, from vertex 6, is the last one and takes the full twist and
  // taper.
  EXPECT_NEAR(Angle(gear->Vertices[6].Position), 90.0, 1e-3);
  EXPECT_NEAR(std::hypot(gear->Vertices[7].Position.x, gear->Vertices[7].Position.y), 2.0, 1e-5);
}

}  // namespace
