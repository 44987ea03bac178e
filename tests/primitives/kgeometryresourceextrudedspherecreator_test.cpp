/*
 * Builds extruded spheres and checks the mesh by its counts, radii, closedness and drawn edges. A
 * resource from Make already carries a mesh; a test then changes it through Build or a setter and
 * reads the vertices and faces back. Several checks lean on the vertex order: the boxes start at
 * vertex 0 and take eight vertices apiece.
 */
#include "primitives/kgeometryresourceextrudedspherecreator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "creatortestsupport.h"
#include "support/meshcheck.h"

namespace {

KGeometryResourceExtrudedSphereCreator* ExtrudedSphere(KGeometryResource* resource) {
  // The cast gives null when the resource carries another kind of creator, which is what the first
  // test asserts on.
  return dynamic_cast<KGeometryResourceExtrudedSphereCreator*>(resource->Creator.get());
}

void Build(KGeometryResource* resource, const KGeometryResourceExtrudedSphereCreatorParameters& p) {
  // ExchangeParameters is handed an object it may change, so the const argument is copied first.
  KGeometryResourceExtrudedSphereCreatorParameters copy = p;
  ExtrudedSphere(resource)->ExchangeParameters(copy);
  // ASSERT_TRUE leaves only this helper on failure; the calling test runs on with whatever mesh is
  // there.
  ASSERT_TRUE(ExtrudedSphere(resource)->Create());
}

double Length(const KPoint& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

TEST(KGeometryResourceExtrudedSphereCreator, DefaultExtrudedSphere) {
  CreatorWorld world;
  KGeometryResource* sphere = world.Make(CreatorTypeExtrudedSphere);
  ASSERT_NE(ExtrudedSphere(sphere), nullptr);
  ASSERT_EQ(VertexCount(*sphere), 256);
  ASSERT_EQ(FaceCount(*sphere), 396);
  EXPECT_TRUE(MeshCheck::IsSoundClosedMesh(*sphere));
  // Bases on radius 0.6, tops on radius 1.1.
  for (const KVertex& v : sphere->Vertices) {
    const double r = Length(v.Position);
    EXPECT_TRUE(std::fabs(r - 0.6) < 1e-5 || std::fabs(r - 1.1) < 1e-5) << r;
  }
}

TEST(KGeometryResourceExtrudedSphereCreator, FormsHaveTheirCountsAndClosedBoxes) {
  struct Case {
    int sides;
    bool inside, baseFaces, caps;
    int vertices, faces;
  };
  // Nine sides give 27 boxes of 8 vertices and 12 triangles, so 216 and 324 without caps; the two
  // caps add 40 and 72, which makes 256 and 396. Leaving out the bases saves two triangles a box
  // (54), one per sector and cap (18), and two vertices. The last summands of the "inside" rows
  // are the inner sphere, except in the 100-sided row, where it comes first.
  const Case cases[] = {
      {9, true, true, true, 256 + 38, 396 + 72},
      {9, false, false, true, 256 - 2, 396 - 54 - 18},
      {9, false, true, false, 216, 324},
      {9, false, false, false, 216, 270},
      {5, false, true, true, 64, 100},
      {6, false, true, true, 76, 120},
      {6, true, true, true, 76 + 14, 120 + 24},
      {100, true, true, true, 4902 + 38400 + 404, 9800 + 48000 + 9600 + 800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.sides << c.inside << c.baseFaces << c.caps);
    CreatorWorld world;
    KGeometryResource* sphere = world.Make(CreatorTypeExtrudedSphere);
    KGeometryResourceExtrudedSphereCreatorParameters p;
    p.Sides = c.sides;
    p.InsideSphere = c.inside;
    p.BaseFaces = c.baseFaces;
    p.BottomAndTop = c.caps;
    Build(sphere, p);
    EXPECT_EQ(VertexCount(*sphere), c.vertices);
    EXPECT_EQ(FaceCount(*sphere), c.faces);
    // Every box, cap and the inner sphere is closed once the bases are.
    if (c.baseFaces) {
      EXPECT_TRUE(MeshCheck::IsSoundClosedMesh(*sphere));
    } else {
      // Without bases each box is open at the bottom, so the mesh must not count as closed.
      EXPECT_FALSE(MeshCheck::IsClosed(*sphere));
      EXPECT_TRUE(MeshCheck::IndicesInRange(*sphere));
    }
  }
}

TEST(KGeometryResourceExtrudedSphereCreator, FullSizeBoxesTouchAlongTheirCellBorders) {
  CreatorWorld world;
  KGeometryResource* sphere = world.Make(CreatorTypeExtrudedSphere);
  KGeometryResourceExtrudedSphereCreatorParameters p;
  p.BaseSize = 100.0f;
  p.TopSize = 100.0f;
  Build(sphere, p);
  const auto& v = sphere->Vertices;
  // Box (1, 0) starts at vertex 0, box (1, 1) at vertex 8: the first's
  // larger-sector edge is the second's smaller-sector edge.
  for (int k : {1, 3, 5, 7}) {
    const KPoint& a = v[static_cast<size_t>(k)].Position;
    // The boxes keep separate vertices at equal positions: corner 3 of the first box is compared
    // with vertex 8 + 3 - 1 = 10, corner 2 of the second.
    const KPoint& b = v[static_cast<size_t>(8 + k - 1)].Position;
    EXPECT_NEAR(a.x, b.x, 1e-6);
    EXPECT_NEAR(a.y, b.y, 1e-6);
    EXPECT_NEAR(a.z, b.z, 1e-6);
  }
}

TEST(KGeometryResourceExtrudedSphereCreator, DistancesPlaceTheBasesAndTops) {
  struct Case {
    float nearDistance, farDistance;
    double base, top;
  };
  // The sphere itself has radius 0.5. The near distance is added to it for the bases and the far
  // distance to that for the tops, so 0.25 and 0 put both at 0.75.
  for (const Case& c : {Case{0.0f, 0.5f, 0.5, 1.0}, Case{0.25f, 0.0f, 0.75, 0.75}}) {
    CreatorWorld world;
    KGeometryResource* sphere = world.Make(CreatorTypeExtrudedSphere);
    KGeometryResourceExtrudedSphereCreatorParameters p;
    p.NearDistance = c.nearDistance;
    p.FarDistance = c.farDistance;
    // Without caps every vertex belongs to a box, which the modulo-8 test below relies on.
    p.BottomAndTop = false;
    Build(sphere, p);
    for (size_t k = 0; k < sphere->Vertices.size(); ++k) {
      const bool top = k % 8 == 2 || k % 8 == 3 || k % 8 == 6 || k % 8 == 7;
      EXPECT_NEAR(Length(sphere->Vertices[k].Position), top ? c.top : c.base, 1e-6) << k;
    }
  }
}

TEST(KGeometryResourceExtrudedSphereCreator, WithoutAllLinesOnlyTheTopsAndRimsAreDrawn) {
  CreatorWorld world;
  KGeometryResource* sphere = world.Make(CreatorTypeExtrudedSphere);
  // The setter rebuilds the mesh itself, so no Create call is needed before the edges are read.
  ExtrudedSphere(sphere)->SetAllLines(false, true);
  const FlaggedEdges flagged = GetFlaggedEdges(*sphere);
  // Four top edges a box, one rim piece a sector and cap.
  EXPECT_EQ(flagged.edges.size(), 4u * 27 + 2 * 9);
  for (const auto& [u, v] : flagged.edges) {
    EXPECT_NEAR(Length(sphere->Vertices[static_cast<size_t>(u)].Position), 1.1, 1e-5);
    EXPECT_NEAR(Length(sphere->Vertices[static_cast<size_t>(v)].Position), 1.1, 1e-5);
  }
}

}  // namespace
