/*
 * Builds cylinders through a resource's Creator and checks the vertices, faces, shading and drawn
 * edges that come out. A test makes its resource in a fresh CreatorWorld and then, unless the
 * defaults will do, either hands a whole parameter set to Build, which calls Create, or uses one
 * setter that rebuilds at once. The expected indices rest on one layout: bottom ring first, top
 * ring after it, side faces before the caps. The last test walks the world's undo history.
 */
#include "primitives/kgeometryresourcecylindercreator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "creatortestsupport.h"
#include "support/meshcheck.h"

namespace {

KGeometryResourceCylinderCreator* Cylinder(KGeometryResource* resource) {
  return dynamic_cast<KGeometryResourceCylinderCreator*>(resource->Creator.get());
}

void Build(KGeometryResource* resource, const KGeometryResourceCylinderCreatorParameters& p) {
  // ExchangeParameters works on this local copy, so the caller's p keeps its values for the
  // expectations that follow.
  KGeometryResourceCylinderCreatorParameters copy = p;
  Cylinder(resource)->ExchangeParameters(copy);
  // A failed ASSERT leaves only this helper, and the calling test runs on with whatever mesh there
  // is.
  ASSERT_TRUE(Cylinder(resource)->Create());
}

TEST(KGeometryResourceCylinderCreator, DefaultCylinder) {
  CreatorWorld world;
  KGeometryResource* cylinder = world.Make(CreatorTypeCylinder, 3);
  ASSERT_NE(Cylinder(cylinder), nullptr);
  // Two rings of 20 points give 40 vertices; 20 side quads give 40 faces and two caps of 20 - 2
  // triangles give 36, together 76.
  ASSERT_EQ(VertexCount(*cylinder), 40);
  ASSERT_EQ(FaceCount(*cylinder), 76);
  EXPECT_EQ(cylinder->Surfaces[0]->MaterialId, 3u);
  EXPECT_TRUE(MeshCheck::IsSoundClosedMesh(*cylinder));
  for (int k = 0; k < 40; ++k) {
    const KPoint& p = cylinder->Vertices[static_cast<size_t>(k)].Position;
    EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-6) << k;
    EXPECT_EQ(p.z, k < 20 ? -1.0f : 1.0f) << k;
  }
  EXPECT_EQ(cylinder->Vertices[0].Position.x, 1.0f);
  EXPECT_EQ(cylinder->Vertices[20].Position.x, 1.0f);
  EXPECT_NEAR(cylinder->Vertices[5].Position.y, 1.0, 1e-6);
  // Side faces are smooth, the caps flat.
  const auto& faces = cylinder->Surfaces[0]->Faces;
  for (size_t f = 0; f < faces.size(); ++f) EXPECT_EQ(faces[f].ShadingFlags, f < 40 ? 1 : 0) << f;
}

TEST(KGeometryResourceCylinderCreator, EverySizeAndSliceIsAClosedOutwardMesh) {
  for (int sides : {3, 4, 5, 20, 99, 100}) {
    for (float angle : {0.0f, 45.0f, 180.0f, 270.0f, 359.0f}) {
      SCOPED_TRACE(::testing::Message() << "sides " << sides << " angle " << angle);
      CreatorWorld world;
      KGeometryResource* cylinder = world.Make(CreatorTypeCylinder);
      KGeometryResourceCylinderCreatorParameters p;
      p.Sides = sides;
      // Angle 0 means the full cylinder here, since slicing stays off; the sliced zero angle has
      // its own test below.
      p.Slicing = angle != 0.0f;
      p.Angle = angle;
      p.Radius = 0.5f;
      p.Height = 3.0f;
      Build(cylinder, p);
      // A slice of n sides has n + 1 arc points and one axis point per ring. With n = 3 that is 2
      // * 5 = 10 vertices, and 10 side and wall faces plus two caps of 3 triangles make 16.
      EXPECT_EQ(VertexCount(*cylinder), p.Slicing ? 2 * sides + 4 : 2 * sides);
      EXPECT_EQ(FaceCount(*cylinder), p.Slicing ? 4 * sides + 4 : 4 * sides - 4);
      EXPECT_TRUE(MeshCheck::IsSoundClosedMesh(*cylinder));
    }
  }
}

TEST(KGeometryResourceCylinderCreator, HalfSliceRunsOverTheArcAndClosesThroughTheAxis) {
  CreatorWorld world;
  KGeometryResource* cylinder = world.Make(CreatorTypeCylinder);
  Cylinder(cylinder)->SetSlicing(true, true);
  ASSERT_EQ(VertexCount(*cylinder), 44);
  ASSERT_EQ(FaceCount(*cylinder), 84);
  for (int k = 0; k <= 20; ++k) {
    const KPoint& p = cylinder->Vertices[static_cast<size_t>(k)].Position;
    EXPECT_NEAR(p.x, std::cos(k * M_PI / 20), 1e-6) << k;
    EXPECT_NEAR(p.y, std::sin(k * M_PI / 20), 1e-6) << k;
    EXPECT_GE(p.y, -1e-6f);
  }
  EXPECT_EQ(cylinder->Vertices[21].Position.x, 0.0f);
  EXPECT_EQ(cylinder->Vertices[21].Position.y, 0.0f);
  EXPECT_NEAR(cylinder->Vertices[20].Position.x, -1.0, 1e-6);
  // The two walls (faces 40 to 43) are flat.
  const auto& faces = cylinder->Surfaces[0]->Faces;
  for (size_t f = 0; f < 44; ++f) EXPECT_EQ(faces[f].ShadingFlags, f < 40 ? 1 : 0) << f;
}

TEST(KGeometryResourceCylinderCreator, EmptySliceBuildsItsSidesSafely) {
  // All arc points coincide: whatever the caps become, the faces name
  // existing vertices and the build reports success.
  CreatorWorld world;
  KGeometryResource* cylinder = world.Make(CreatorTypeCylinder);
  KGeometryResourceCylinderCreatorParameters p;
  p.Slicing = true;
  p.Angle = 0.0f;
  Build(cylinder, p);
  EXPECT_EQ(VertexCount(*cylinder), 44);
  // The 22 quads around the outline give 44 faces; the caps' share is left open because an outline
  // without area has no definite triangulation.
  EXPECT_GE(FaceCount(*cylinder), 44);
  EXPECT_TRUE(MeshCheck::IndicesInRange(*cylinder));
}

TEST(KGeometryResourceCylinderCreator, VerticalLinesSwitchOnlyTheSideEdges) {
  struct Case {
    bool vertical;
    bool slicing;
    size_t rings, verticals;
  };
  // A full ring has 20 edges and a sliced one 20 + 2, so the two rings give 40 or 44, and the
  // upright lines number 20 or 22.
  for (const Case& c : {Case{true, false, 40, 20}, Case{false, false, 40, 0},
                        Case{true, true, 44, 22}, Case{false, true, 44, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.vertical << c.slicing);
    CreatorWorld world;
    KGeometryResource* cylinder = world.Make(CreatorTypeCylinder);
    KGeometryResourceCylinderCreatorParameters p;
    p.VerticalLines = c.vertical;
    p.Slicing = c.slicing;
    Build(cylinder, p);
    size_t rings = 0;
    size_t verticals = 0;
    for (const auto& edge : GetFlaggedEdges(*cylinder).edges) {
      const KPoint& a = cylinder->Vertices[static_cast<size_t>(edge.first)].Position;
      const KPoint& b = cylinder->Vertices[static_cast<size_t>(edge.second)].Position;
      if (a.z == b.z)
        ++rings;
      else if (a.x == b.x && a.y == b.y)
        ++verticals;
      else
        ADD_FAILURE() << "a diagonal is drawn: " << edge.first << "-" << edge.second;
    }
    EXPECT_EQ(rings, c.rings);
    EXPECT_EQ(verticals, c.verticals);
  }
}

TEST(KGeometryResourceCylinderCreator, OddSidesUseTheFirstPatternForTheLastAndFirstQuads) {
  CreatorWorld world;
  KGeometryResource* cylinder = world.Make(CreatorTypeCylinder);
  Cylinder(cylinder)->SetSides(5, true);
  const auto& faces = cylinder->Surfaces[0]->Faces;
  // Pattern A: (tk', bk, bk') and (bk, tk', tk); pattern B: (tk', tk, bk').
  auto corners = [&](size_t f) { return std::make_tuple(faces[f].a, faces[f].b, faces[f].c); };
  // With 5 sides the bottom ring is 0 to 4 and the top ring 5 to 9, and quad k owns faces 2k and
  // 2k + 1. For k = 0: bk = 0, bk' = 1, tk = 5, tk' = 6. Quad 4 wraps round to bk' = 0 and tk' =
  // 5.
  EXPECT_EQ(corners(0), std::make_tuple(6, 0, 1));
  EXPECT_EQ(corners(1), std::make_tuple(0, 6, 5));
  EXPECT_EQ(corners(2), std::make_tuple(7, 6, 2));
  EXPECT_EQ(corners(8), std::make_tuple(5, 4, 0));
  EXPECT_EQ(corners(9), std::make_tuple(4, 5, 9));
}

TEST(KGeometryResourceCylinderCreator, UndoOfACommittedChangeRebuildsTheMesh) {
  CreatorWorld world;
  KGeometryResource* cylinder = world.Make(CreatorTypeCylinder);
  Cylinder(cylinder)->SetSides(8, false);
  // The uncommitted 8 leaves no undo step, so undo goes from 6 straight back to the default 20.
  Cylinder(cylinder)->SetSides(6, true);
  EXPECT_EQ(VertexCount(*cylinder), 12);
  ASSERT_EQ(world.history.GetUndoCount(), 1u);
  ASSERT_TRUE(world.history.Undo());
  EXPECT_EQ(Cylinder(cylinder)->GetParameters().Sides, 20);
  EXPECT_EQ(VertexCount(*cylinder), 40);
  ASSERT_TRUE(world.history.Redo());
  EXPECT_EQ(VertexCount(*cylinder), 12);
}

}  // namespace
