/*
 * Checks the torus mesh: counts, closed outward surfaces, the two families of drawn circles, and
 * tiling. The tests make resources in a CreatorWorld, set parameters through Build or a batch of
 * setters, and read the mesh back. In the untiled mesh a vertex number is ring * Sides2 + tube
 * index, and both directions wrap around, which the edge checks and the expected tiled mesh rely
 * on. The last test works out the tiled mesh on its own from the untiled vertices and a
 * KTilePattern and compares it corner by corner.
 */
#include "primitives/kgeometryresourcetoruscreator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "creatortestsupport.h"
#include "primitives/ktilepattern.h"
#include "support/meshcheck.h"

namespace {

KGeometryResourceTorusCreator* Torus(KGeometryResource* resource) {
  return dynamic_cast<KGeometryResourceTorusCreator*>(resource->Creator.get());
}

// Exchanges a copy, so the caller's block stays as it was; the last test changes a few fields of
// the same block and builds again.
void Build(KGeometryResource* resource, const KGeometryResourceTorusCreatorParameters& p) {
  KGeometryResourceTorusCreatorParameters copy = p;
  Torus(resource)->ExchangeParameters(copy);
  ASSERT_TRUE(Torus(resource)->Create());
}

TEST(KGeometryResourceTorusCreator, DefaultTorus) {
  CreatorWorld world;
  KGeometryResource* torus = world.Make(CreatorTypeTorus);
  ASSERT_NE(Torus(torus), nullptr);
  // 30 rings of 15 vertices make 450, and as both directions close there is one cell of two faces
  // for each vertex.
  ASSERT_EQ(VertexCount(*torus), 450);
  ASSERT_EQ(FaceCount(*torus), 900);
  EXPECT_TRUE(MeshCheck::IsSoundClosedMesh(*torus));
  for (int k = 0; k < 450; ++k) {
    const KPoint& p = torus->Vertices[static_cast<size_t>(k)].Position;
    const double distance = std::hypot(p.x, p.y);
    // The tube of radius 0.3 around a circle of radius 1 keeps the distance from the z axis
    // between 0.7 and 1.3.
    EXPECT_GE(distance, 0.7 - 1e-6);
    EXPECT_LE(distance, 1.3 + 1e-6);
    // Tube index 0 is the top circle.
    if (k % 15 == 0) {
      EXPECT_NEAR(distance, 1.0, 1e-6);
      EXPECT_NEAR(p.z, 0.3, 1e-6);
    }
  }
  for (const KFace& face : torus->Surfaces[0]->Faces) EXPECT_EQ(face.ShadingFlags, 1);
}

TEST(KGeometryResourceTorusCreator, EveryGridIsAClosedOutwardMesh) {
  for (int sides1 : {3, 4, 30, 100}) {
    for (int sides2 : {3, 15, 100}) {
      SCOPED_TRACE(::testing::Message() << sides1 << " x " << sides2);
      CreatorWorld world;
      KGeometryResource* torus = world.Make(CreatorTypeTorus);
      KGeometryResourceTorusCreatorParameters p;
      p.Sides1 = sides1;
      p.Sides2 = sides2;
      // The tube radius stays below the ring radius, so the surface does not pass through itself.
      p.Radius1 = 2.0f;
      p.Radius2 = 0.75f;
      Build(torus, p);
      EXPECT_EQ(VertexCount(*torus), sides1 * sides2);
      EXPECT_EQ(FaceCount(*torus), 2 * sides1 * sides2);
      EXPECT_TRUE(MeshCheck::IsSoundClosedMesh(*torus));
    }
  }
}

TEST(KGeometryResourceTorusCreator, LineFlagsChooseTheCircles) {
  struct Case {
    bool radius1Lines, radius2Lines;
    size_t aroundAxis, aroundTube;
  };
  // Each of the 450 cells contributes one edge in either direction, so a family of circles has 450
  // edges or none.
  for (const Case& c : {Case{true, true, 450, 450}, Case{false, true, 0, 450},
                        Case{true, false, 450, 0}, Case{false, false, 0, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.radius1Lines << c.radius2Lines);
    CreatorWorld world;
    KGeometryResource* torus = world.Make(CreatorTypeTorus);
    KGeometryResourceTorusCreatorParameters p;
    p.Radius1Lines = c.radius1Lines;
    p.Radius2Lines = c.radius2Lines;
    Build(torus, p);
    size_t aroundAxis = 0;
    size_t aroundTube = 0;
    for (const auto& [u, v] : GetFlaggedEdges(*torus).edges) {
      // Remainder and quotient also handle the seams: edge 435-0 joins rings 29 and 0 at tube
      // index 0, and edge 14-0 closes ring 0.
      if (u % 15 == v % 15)
        ++aroundAxis;  // same tube index, neighbouring rings
      else if (u / 15 == v / 15)
        ++aroundTube;  // same ring
      else
        ADD_FAILURE() << "a diagonal is drawn: " << u << "-" << v;
    }
    EXPECT_EQ(aroundAxis, c.aroundAxis);
    EXPECT_EQ(aroundTube, c.aroundTube);
  }
}

TEST(KGeometryResourceTorusCreator, DefaultTilingIsACheckerboardWithTheSeamSideHidden) {
  CreatorWorld world;
  KGeometryResource* torus = world.Make(CreatorTypeTorus);
  Torus(torus)->SetTiling(true, true);
  // An even ring has 8 built cells, tube indices 0, 2 to 14, and an odd ring 7. That makes 15 * 8
  // + 15 * 7 = 225 cells of two faces.
  ASSERT_EQ(FaceCount(*torus), 450);
  EXPECT_EQ(VertexCount(*torus), 450);
  EXPECT_TRUE(MeshCheck::IndicesInRange(*torus));
  // Cell (0, 0) is built first: its corners are the first vertices used.
  const KPoint& first = torus->Vertices[0].Position;
  EXPECT_NEAR(first.x, 1.0, 1e-6);
  EXPECT_NEAR(first.z, 0.3, 1e-6);
  // 225 cells of four sides each; in the 15 even rings the cells at tube
  // indices 14 and 0 share a side, which is hidden.
  const FlaggedEdges flagged = GetFlaggedEdges(*torus);
  EXPECT_EQ(flagged.edges.size(), 225u * 4 - 2 * 15);
  // The same number as the distinct edges, so no line is drawn by two faces.
  EXPECT_EQ(flagged.faceEdges, 225 * 4 - 2 * 15);
}

TEST(KGeometryResourceTorusCreator, TilingThatBuildsEveryCellIsClosedAndHasNoLines) {
  CreatorWorld world;
  KGeometryResource* torus = world.Make(CreatorTypeTorus);
  KGeometryResourceTorusCreator* creator = Torus(torus);
  // The setters inside the batch record nothing themselves; EndUpdate(true) closes it with a
  // single undo step.
  creator->BeginUpdate();
  creator->SetTiling(true, false);
  creator->SetLogicalSum(0, false);
  creator->SetEmptyAxis1(0, false);
  creator->EndUpdate(true);
  EXPECT_EQ(world.history.GetUndoCount(), 1u);
  ASSERT_EQ(FaceCount(*torus), 900);
  EXPECT_EQ(VertexCount(*torus), 450);
  EXPECT_TRUE(MeshCheck::IsSoundClosedMesh(*torus));
  EXPECT_EQ(GetFlaggedEdges(*torus).faceEdges, 0);

  // One undo step gives back all three fields.
  ASSERT_TRUE(world.history.Undo());
  EXPECT_FALSE(creator->GetParameters().Tiling);
  EXPECT_EQ(creator->GetParameters().LogicalSum, 2);
  EXPECT_EQ(creator->GetParameters().EmptyAxis1, 1);
  EXPECT_EQ(FaceCount(*torus), 900);
  // Back to the default lines: 450 edges around the axis and 450 around the tube.
  EXPECT_EQ(GetFlaggedEdges(*torus).edges.size(), 900u);
}

// The tiled build is the grid build's cells, renumbered: its vertices are
// the grid's vertices in the order the faces first use them.
TEST(KGeometryResourceTorusCreator, TilingKeepsTheGridVerticesInTheOrderOfFirstUse) {
  struct Case {
    int sides1, sides2, filled1, filled2, empty1, empty2, offset1, offset2, sum;
  } cases[] = {
      {15, 30, 1, 1, 1, 1, 0, 0, 2}, {100, 100, 3, 2, 1, 4, 1, 2, 0}, {7, 3, 2, 1, 3, 1, 0, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.sides1 << " x " << c.sides2);
    KGeometryResourceTorusCreatorParameters p;
    p.Sides1 = c.sides1;
    p.Sides2 = c.sides2;
    p.Radius1 = 1.5f;
    p.Radius2 = 0.4f;
    CreatorWorld world;
    KGeometryResource* grid = world.Make(CreatorTypeTorus);
    // The grid has to be built before Tiling is switched on, as it supplies the reference
    // positions for the same sides and radii.
    Build(grid, p);
    p.Tiling = true;
    p.FilledAxis1 = c.filled1;
    p.FilledAxis2 = c.filled2;
    p.EmptyAxis1 = c.empty1;
    p.EmptyAxis2 = c.empty2;
    p.OffsetAxis1 = c.offset1;
    p.OffsetAxis2 = c.offset2;
    p.LogicalSum = c.sum;
    KGeometryResource* tiled = world.Make(CreatorTypeTorus);
    Build(tiled, p);

    const KTilePattern pattern(c.filled1, c.filled2, c.empty1, c.empty2, c.offset1, c.offset2,
                               c.sum);
    std::map<int, int> number;  // grid vertex -> tiled vertex
    std::vector<int> corners;
    for (int s = 0; s < c.sides1; ++s)
      for (int b = 0; b < c.sides2; ++b) {
        if (!pattern.IsCellBuilt(s, b)) continue;
        // The neighbours wrap to 0 after the last ring and the last tube index, so cells at the
        // seams use the first vertices again.
        const int sn = (s + 1) % c.sides1, bn = (b + 1) % c.sides2;
        const int cell = s * c.sides2 + b, cv = s * c.sides2 + bn, n = sn * c.sides2 + b,
                  nv = sn * c.sides2 + bn;
        // The corners of two triangles, cell-cv-n and nv-n-cv, which share the diagonal between cv
        // and n. Where cell (0, 0) of the 15 x 30 grid is built first, the keys 0, 1, 30, 31, 30,
        // 1 get the numbers 0, 1, 2, 3, 2, 1.
        for (int key : {cell, cv, n, nv, n, cv}) {
          // The map's size is read before the insertion and is thus the next free number; a key
          // already present keeps its number.
          number.try_emplace(key, static_cast<int>(number.size()));
          corners.push_back(number[key]);
        }
      }
    ASSERT_EQ(VertexCount(*tiled), static_cast<int>(number.size()));
    for (const auto& [key, index] : number) {
      const KPoint& a = tiled->Vertices[static_cast<size_t>(index)].Position;
      const KPoint& b = grid->Vertices[static_cast<size_t>(key)].Position;
      // Compared exactly: tiling may renumber the vertices but not move them by even a rounding
      // error.
      ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << key;
    }
    const std::vector<KFace>& faces = tiled->Surfaces[0]->Faces;
    ASSERT_EQ(faces.size() * 3, corners.size());
    // The corners are compared in order, so a face that starts at another corner fails even if it
    // is the same triangle.
    for (size_t f = 0; f < faces.size(); ++f)
      ASSERT_EQ(std::vector<int>({faces[f].a, faces[f].b, faces[f].c}),
                std::vector<int>(corners.begin() + 3 * f, corners.begin() + 3 * f + 3))
          << f;
  }
}

}  // namespace
