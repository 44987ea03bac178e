/*
 * Checks the flat rectangular mesh of a textured plane creator: its grid of vertices, the texture
 * coordinates stored in the faces, the drawn lines and undo. The tests make the resource in a
 * CreatorWorld and change it either with a whole parameter block through Build or with single
 * setters that rebuild and can record an undo step. Vertices run along x first and then row by row
 * along y, centred on the origin, and the expected positions and counts depend on that order.
 */
#include "primitives/kgeometryresourcetexturedplanecreator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "creatortestsupport.h"

namespace {

KGeometryResourceTexturedPlaneCreator* TexturedPlane(KGeometryResource* resource) {
  return dynamic_cast<KGeometryResourceTexturedPlaneCreator*>(resource->Creator.get());
}

// Works on a copy of the block, then builds. A failed assertion leaves this helper but does not
// stop the calling test.
void Build(KGeometryResource* resource, const KGeometryResourceTexturedPlaneCreatorParameters& p) {
  KGeometryResourceTexturedPlaneCreatorParameters copy = p;
  TexturedPlane(resource)->ExchangeParameters(copy);
  ASSERT_TRUE(TexturedPlane(resource)->Create());
}

TEST(KGeometryResourceTexturedPlaneCreator, DefaultPlaneMapsTheImageOnce) {
  CreatorWorld world;
  KGeometryResource* plane = world.Make(CreatorTypeTexturedPlane);
  ASSERT_NE(TexturedPlane(plane), nullptr);
  EXPECT_TRUE(TexturedPlane(plane)->SupportsTexture());
  // Three columns and two rows give 4 * 3 = 12 vertices and 2 * 3 * 2 = 12 faces.
  ASSERT_EQ(VertexCount(*plane), 12);
  ASSERT_EQ(FaceCount(*plane), 12);
  EXPECT_TRUE(plane->Surfaces[0]->HasTextureCoordinates);
  const auto& v = plane->Vertices;
  EXPECT_EQ(std::make_tuple(v[0].Position.x, v[0].Position.y), std::make_tuple(-1.0f, -0.5f));
  EXPECT_EQ(std::make_tuple(v[11].Position.x, v[11].Position.y), std::make_tuple(1.0f, 0.5f));
  EXPECT_NEAR(v[1].Position.x - v[0].Position.x, 2.0 / 3, 1e-6);
  // Vertex 4 lies directly above vertex 0, since a row has four vertices; half the height of 1
  // separates the rows.
  EXPECT_NEAR(v[4].Position.y - v[0].Position.y, 0.5, 1e-6);
  // Every corner's texture coordinates follow its position, and every face
  // faces +z.
  for (const KFace& face : plane->Surfaces[0]->Faces) {
    const int corners[3] = {face.a, face.b, face.c};
    for (int k = 0; k < 3; ++k) {
      const KPoint& p = v[static_cast<size_t>(corners[k])].Position;
      // The image spans the plane of width 2 and height 1, with v running downwards. The vertex at
      // x = -1/3, y = 0 gets u = 1/3 and v = 0.5, and the top edge gets v = 0.
      EXPECT_NEAR(face.uv[k].u, (p.x + 1.0) / 2.0, 1e-6);
      EXPECT_NEAR(face.uv[k].v, 1.0 - (p.y + 0.5), 1e-6);
      EXPECT_EQ(p.z, 0.0f);
    }
    const KPoint& a = v[static_cast<size_t>(face.a)].Position;
    const KPoint& b = v[static_cast<size_t>(face.b)].Position;
    const KPoint& c = v[static_cast<size_t>(face.c)].Position;
    // The z part of the cross product of two sides; it is positive when the corners run
    // counterclockwise seen from +z.
    EXPECT_GT((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), 0.0f);
    EXPECT_EQ(face.ShadingFlags, 0);
  }
}

TEST(KGeometryResourceTexturedPlaneCreator, LinesModeChoosesOutlineOrGrid) {
  struct Case {
    int columns, rows, mode;
    size_t edges;
    bool borderOnly;
  };
  // Mode 0 draws the outline, 2 * (3 + 2) = 10 edges for 3 x 2. Modes 1 and 2 draw the full grid:
  // 3 rows of 3 edges and 4 columns of 2, 17 in total.
  for (const Case& c : {Case{3, 2, 0, 10, true}, Case{1, 1, 0, 4, true}, Case{3, 2, 1, 17, false},
                        Case{3, 2, 2, 17, false}, Case{100, 100, 0, 400, true}}) {
    SCOPED_TRACE(::testing::Message() << c.columns << "x" << c.rows << " mode " << c.mode);
    CreatorWorld world;
    KGeometryResource* plane = world.Make(CreatorTypeTexturedPlane);
    KGeometryResourceTexturedPlaneCreatorParameters p;
    p.WidthSegments = c.columns;
    p.HeightSegments = c.rows;
    p.LinesMode = c.mode;
    Build(plane, p);
    EXPECT_EQ(VertexCount(*plane), (c.columns + 1) * (c.rows + 1));
    EXPECT_EQ(FaceCount(*plane), 2 * c.columns * c.rows);
    const FlaggedEdges flagged = GetFlaggedEdges(*plane);
    EXPECT_EQ(flagged.edges.size(), c.edges);
    // An outline edge belongs to one face; a grid line inside is drawn by
    // both faces beside it.
    if (c.borderOnly) EXPECT_EQ(static_cast<size_t>(flagged.faceEdges), c.edges);
    for (const auto& edge : flagged.edges) {
      EXPECT_EQ(DifferingAxes(*plane, edge), 1) << "a diagonal is drawn";
      const KPoint& a = plane->Vertices[static_cast<size_t>(edge.first)].Position;
      const KPoint& b = plane->Vertices[static_cast<size_t>(edge.second)].Position;
      // The border lies at x = +-1 or y = +-0.5, half the default width and height, which the
      // cases leave unchanged.
      const bool border = (a.x == b.x && std::fabs(std::fabs(a.x) - 1.0) < 1e-5) ||
                          (a.y == b.y && std::fabs(std::fabs(a.y) - 0.5) < 1e-5);
      if (c.borderOnly) EXPECT_TRUE(border);
    }
  }
  CreatorWorld world;
  KGeometryResource* cell = world.Make(CreatorTypeTexturedPlane);
  TexturedPlane(cell)->SetWidthSegments(1, true);
  TexturedPlane(cell)->SetHeightSegments(1, true);
  // Each value has two bits set: the two triangles draw two sides of the cell each and leave out
  // their shared diagonal.
  EXPECT_EQ(EdgeBits(cell->Surfaces[0]->Faces[0]), 3);
  EXPECT_EQ(EdgeBits(cell->Surfaces[0]->Faces[1]), 6);
}

TEST(KGeometryResourceTexturedPlaneCreator, TextureIdIsUndoneWithTheBlock) {
  CreatorWorld world;
  KGeometryResource* plane = world.Make(CreatorTypeTexturedPlane);
  KGeometryResourceTexturedPlaneCreator* creator = TexturedPlane(plane);
  creator->SetTextureId(5, true);
  creator->SetWidth(3.0f, true);
  EXPECT_EQ(creator->GetTextureId(), 5);
  ASSERT_EQ(world.history.GetUndoCount(), 2u);
  ASSERT_TRUE(world.history.Undo());
  // Undoing the width returns the left edge from -1.5 to -1 and must leave the texture id, an
  // earlier step, in force.
  EXPECT_EQ(plane->Vertices[0].Position.x, -1.0f);
  EXPECT_EQ(creator->GetTextureId(), 5);
  ASSERT_TRUE(world.history.Undo());
  EXPECT_EQ(creator->GetTextureId(), 0);
  EXPECT_EQ(FaceCount(*plane), 12);
}

}  // namespace
