/*
 * Checks the meshes a sphere creator builds: vertex and face counts, closed outward surfaces,
 * drawn lines and tiled variants. A test makes a resource in a CreatorWorld, changes its
 * parameters through Build or through a setter that rebuilds, and reads vertices, faces and edge
 * flags back from the resource. The expected numbers of the untiled sphere rest on one layout:
 * vertex 0 is the south pole, the circles follow northwards, and the last vertex is the north
 * pole. PlaceOf turns that layout back into circle and column for the line checks.
 */
#include "primitives/kgeometryresourcespherecreator.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "creatortestsupport.h"
#include "support/meshcheck.h"

namespace {

// The cast gives null when the resource holds another kind of creator. The resource keeps
// ownership of the result.
KGeometryResourceSphereCreator* Sphere(KGeometryResource* resource) {
  return dynamic_cast<KGeometryResourceSphereCreator*>(resource->Creator.get());
}

// The exchange works on a copy, so the caller's block keeps its values. A failed assertion ends
// just this helper; the calling test goes on.
void Build(KGeometryResource* resource, const KGeometryResourceSphereCreatorParameters& p) {
  KGeometryResourceSphereCreatorParameters copy = p;
  Sphere(resource)->ExchangeParameters(copy);
  ASSERT_TRUE(Sphere(resource)->Create());
}

TEST(KGeometryResourceSphereCreator, DefaultSphere) {
  CreatorWorld world;
  KGeometryResource* sphere = world.Make(CreatorTypeSphere);
  ASSERT_NE(Sphere(sphere), nullptr);
  // 30 sides give 15 bands and so 14 circles between the poles: 14 * 30 + 2 = 422 vertices. The
  // two caps have 30 faces each and the 13 bands between them 60 each, 840 in total.
  ASSERT_EQ(VertexCount(*sphere), 422);
  ASSERT_EQ(FaceCount(*sphere), 840);
  EXPECT_EQ(Sphere(sphere)->GetLinesStyle(), 1);
  EXPECT_TRUE(MeshCheck::IsSoundClosedMesh(*sphere));
  // The poles must be exact, without a tolerance: the tiling test below finds the south pole by
  // comparing z with -1.0f.
  EXPECT_EQ(sphere->Vertices[0].Position.z, -1.0f);
  EXPECT_EQ(sphere->Vertices[421].Position.z, 1.0f);
  for (const KVertex& v : sphere->Vertices)
    EXPECT_NEAR(std::sqrt(v.Position.x * v.Position.x + v.Position.y * v.Position.y +
                          v.Position.z * v.Position.z),
                1.0, 1e-6);
  for (const KFace& face : sphere->Surfaces[0]->Faces) EXPECT_EQ(face.ShadingFlags, 1);
}

TEST(KGeometryResourceSphereCreator, EverySideCountIsAClosedOutwardMesh) {
  struct Case {
    int sides, vertices, faces;
  };
  // There are (sides + 1) / 2 bands, rounded down, and one circle fewer. Sides 5 gives 3 bands, 2
  // * 5 + 2 = 12 vertices and 2 * 5 * 2 = 20 faces. Sides 99 and 100 both give 50 bands.
  for (const Case& c : {Case{3, 5, 6}, Case{4, 6, 8}, Case{5, 12, 20}, Case{6, 14, 24},
                        Case{30, 422, 840}, Case{99, 4853, 9702}, Case{100, 4902, 9800}}) {
    SCOPED_TRACE(::testing::Message() << "sides " << c.sides);
    CreatorWorld world;
    KGeometryResource* sphere = world.Make(CreatorTypeSphere);
    KGeometryResourceSphereCreatorParameters p;
    p.Sides = c.sides;
    p.Radius = 2.5f;
    Build(sphere, p);
    EXPECT_EQ(VertexCount(*sphere), c.vertices);
    EXPECT_EQ(FaceCount(*sphere), c.faces);
    EXPECT_TRUE(MeshCheck::IsSoundClosedMesh(*sphere));
  }
}

TEST(KGeometryResourceSphereCreator, FewSidesPlaceTheLatitudeCircles) {
  CreatorWorld world;
  KGeometryResource* sphere = world.Make(CreatorTypeSphere);
  Sphere(sphere)->SetSides(3, true);
  for (int k = 1; k <= 3; ++k)
    EXPECT_NEAR(sphere->Vertices[static_cast<size_t>(k)].Position.z, 0.0, 1e-7);
  // Three south faces, then three north faces, one of each a column.
  const auto& faces = sphere->Surfaces[0]->Faces;
  // Faces 0, 2 and 4 start at the south pole, vertex 0; faces 1, 3 and 5 end at the north pole,
  // vertex 4.
  for (size_t f = 0; f < 6; ++f)
    EXPECT_EQ(f % 2 == 0 ? faces[f].a : faces[f].c, f % 2 == 0 ? 0 : 4);

  Sphere(sphere)->SetSides(5, true);
  ASSERT_EQ(VertexCount(*sphere), 12);
  // Two circles cut the half turn between the poles into steps of 60 degrees, so they lie at z =
  // -0.5 and 0.5. Vertex 6 = 1 + 5 opens the second circle.
  EXPECT_NEAR(sphere->Vertices[1].Position.z, -0.5, 1e-6);
  EXPECT_NEAR(sphere->Vertices[6].Position.z, 0.5, 1e-6);
}

// The vertex of a sphere of s sides: circle 0 is the south pole, bands the
// north pole.
struct GridPlace {
  int circle, column;
};
// Inverts the untiled vertex numbering; count is the total number of vertices. A pole gets column
// -1. With 30 sides, vertex 31 gives circle 30 / 30 + 1 = 2 and column 0.
GridPlace PlaceOf(int vertex, int sides, int bands, int count) {
  if (vertex == 0) return {0, -1};
  if (vertex == count - 1) return {bands, -1};
  return {(vertex - 1) / sides + 1, (vertex - 1) % sides};
}

TEST(KGeometryResourceSphereCreator, LineStylesDrawTheirCirclesAndMeridians) {
  struct Case {
    bool vertical, horizontal, emptyPole;
    int code;
    std::array<int, 4> bytes;  // south pole face, face B, face A, north pole face
    // Distinct drawn edges. 14 circles have 13 gaps between them, so meridians that stop short of
    // the poles make 30 * 13 edges, and those that run from pole to pole 30 * 15.
    int meridians, circles;
    bool reachesPole;
  };
  // 30 sides: 15 bands, 14 circles of 30 vertices.
  const Case cases[] = {
      {true, true, true, 4, {2, 5, 5, 1}, 30 * 13, 30 * 14, false},
      {true, false, true, 0, {2, 4, 4, 1}, 30 * 13, 30 * 2, false},
      {true, true, false, 1, {5, 5, 5, 7}, 30 * 15, 30 * 14, true},
      {false, true, false, 2, {2, 1, 1, 1}, 0, 30 * 14, false},
      {false, true, true, 2, {2, 1, 1, 1}, 0, 30 * 14, false},
      {true, false, false, 3, {5, 4, 4, 6}, 30 * 15, 0, true},
      {false, false, false, 5, {0, 0, 0, 0}, 0, 0, false},
      {false, false, true, 5, {0, 0, 0, 0}, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "code " << c.code);
    CreatorWorld world;
    KGeometryResource* sphere = world.Make(CreatorTypeSphere);
    KGeometryResourceSphereCreatorParameters p;
    p.VerticalLines = c.vertical;
    p.HorizontalLines = c.horizontal;
    p.EmptyPole = c.emptyPole;
    Build(sphere, p);
    EXPECT_EQ(Sphere(sphere)->GetLinesStyle(), c.code);

    // Circle 2 (band 2) is away from the circles code 0 draws on purpose.
    const auto& faces = sphere->Surfaces[0]->Faces;
    const size_t band2 = 3 * 30;
    EXPECT_EQ(EdgeBits(faces[0]), c.bytes[0]);
    EXPECT_EQ(EdgeBits(faces[band2 + 1]), c.bytes[1]);
    EXPECT_EQ(EdgeBits(faces[band2]), c.bytes[2]);
    EXPECT_EQ(EdgeBits(faces.back()), c.bytes[3]);

    int meridians = 0;
    int circles = 0;
    bool reachesPole = false;
    for (const auto& [u, v] : GetFlaggedEdges(*sphere).edges) {
      const GridPlace a = PlaceOf(u, 30, 15, 422);
      const GridPlace b = PlaceOf(v, 30, 15, 422);
      // Poles come first: their column -1 matches no other column, so a meridian ending there
      // would otherwise be reported as a diagonal.
      if (a.column < 0 || b.column < 0) {
        reachesPole = true;
        ++meridians;
      } else if (a.circle == b.circle) {
        ++circles;
      } else if (a.column == b.column) {
        ++meridians;
      } else {
        ADD_FAILURE() << "a diagonal is drawn: " << u << "-" << v;
      }
    }
    EXPECT_EQ(meridians, c.meridians);
    EXPECT_EQ(circles, c.circles);
    EXPECT_EQ(reachesPole, c.reachesPole);
  }
}

TEST(KGeometryResourceSphereCreator, MeridiansWithEmptyPolesDrawTheOuterCirclesOnSmallSpheres) {
  // Five sides: two circles, so the first and last circle are neighbours.
  CreatorWorld world;
  KGeometryResource* sphere = world.Make(CreatorTypeSphere);
  KGeometryResourceSphereCreatorParameters p;
  p.Sides = 5;
  p.HorizontalLines = false;
  p.EmptyPole = true;
  Build(sphere, p);
  int circles = 0;
  for (const auto& [u, v] : GetFlaggedEdges(*sphere).edges) {
    const GridPlace a = PlaceOf(u, 5, 3, 12);
    const GridPlace b = PlaceOf(v, 5, 3, 12);
    EXPECT_TRUE(a.column >= 0 && b.column >= 0) << "a line reaches a pole";
    if (a.circle == b.circle) ++circles;
  }
  // Both circles are drawn, five edges each, although HorizontalLines is false.
  EXPECT_EQ(circles, 10);
}

TEST(KGeometryResourceSphereCreator, DefaultTilingBuildsTheCheckerboardOfRowAndColumn) {
  CreatorWorld world;
  KGeometryResource* sphere = world.Make(CreatorTypeSphere);
  Sphere(sphere)->SetTiling(true, true);
  // Rows 1 and 15 carry 15 one-face cells, rows 2 to 14 15 two-face cells.
  ASSERT_EQ(FaceCount(*sphere), 15 + 13 * 30 + 15);
  EXPECT_TRUE(MeshCheck::IndicesInRange(*sphere));
  // The south cap has its odd columns built: its faces' first corner is the
  // pole and the last the circle vertex of the cell's column.
  int southFaces = 0;
  for (const KFace& face : sphere->Surfaces[0]->Faces) {
    const KPoint& pole = sphere->Vertices[static_cast<size_t>(face.a)].Position;
    // Finding the pole by position keeps the check independent of how a tiled mesh numbers its
    // vertices.
    if (pole.z != -1.0f) continue;
    ++southFaces;
    const KPoint& corner = sphere->Vertices[static_cast<size_t>(face.c)].Position;
    // Turns the corner's angle back into a column. Adding 30 keeps negative angles in range: -12
    // degrees gives -1 + 30 = 29.
    const int column =
        static_cast<int>(std::lround(std::atan2(corner.y, corner.x) / (2 * M_PI) * 30 + 30)) % 30;
    EXPECT_EQ(column % 2, 1) << column;
  }
  EXPECT_EQ(southFaces, 15);
}

TEST(KGeometryResourceSphereCreator, TilingThatBuildsEveryCellIsClosedAndHasNoLines) {
  for (int sides : {3, 4, 7, 30}) {
    SCOPED_TRACE(::testing::Message() << "sides " << sides);
    CreatorWorld world;
    KGeometryResource* sphere = world.Make(CreatorTypeSphere);
    KGeometryResourceSphereCreatorParameters p;
    p.Sides = sides;
    p.Tiling = true;
    p.LogicalSum = 0;
    p.EmptyAxis1 = 0;
    Build(sphere, p);
    // Seven sides, for example, give 4 bands, 3 * 7 + 2 = 23 vertices and 2 * 7 * 3 = 42 faces,
    // the same as without tiling.
    const int bands = (sides + 1) / 2;
    EXPECT_EQ(VertexCount(*sphere), (bands - 1) * sides + 2);
    EXPECT_EQ(FaceCount(*sphere), 2 * sides * (bands - 1));
    EXPECT_TRUE(MeshCheck::IsSoundClosedMesh(*sphere));
    EXPECT_EQ(GetFlaggedEdges(*sphere).faceEdges, 0);
  }
}

}  // namespace
