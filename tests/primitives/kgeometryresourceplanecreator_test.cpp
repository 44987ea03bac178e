/*
 * Checks the flat plane creator: vertex and face counts, drawn edges, tiling patterns, clamping,
 * undo and the stored record. Tests set parameters in three ways, and these differ. Setters clamp
 * at once, rebuild and may add an undo step; Build exchanges the whole block and calls Create;
 * loading keeps raw values, and the clamping then happens only while the mesh is built.
 */
#include "primitives/kgeometryresourceplanecreator.h"

#include <gtest/gtest.h>

#include <sstream>

#include "creatortestsupport.h"
#include "support/meshcheck.h"

namespace {

KGeometryResourcePlaneCreator* Plane(KGeometryResource* resource) {
  return dynamic_cast<KGeometryResourcePlaneCreator*>(resource->Creator.get());
}

void Build(KGeometryResource* resource, const KGeometryResourcePlaneCreatorParameters& p) {
  KGeometryResourcePlaneCreatorParameters copy = p;
  Plane(resource)->ExchangeParameters(copy);
  ASSERT_TRUE(Plane(resource)->Create());
}

// Whether an edge lies on the border of a plane of half size h.
bool OnBorder(const KGeometryResource& mesh, std::pair<int, int> edge, float h) {
  const KPoint& a = mesh.Vertices[static_cast<size_t>(edge.first)].Position;
  const KPoint& b = mesh.Vertices[static_cast<size_t>(edge.second)].Position;
  // Both ends must lie on the same side, so an inner line that merely ends at the border does not
  // count. Exact comparison is enough because the outer rows are expected at exactly plus and
  // minus h.
  return (a.x == b.x && std::fabs(a.x) == h) || (a.y == b.y && std::fabs(a.y) == h);
}

TEST(KGeometryResourcePlaneCreator, DefaultPlane) {
  CreatorWorld world;
  KGeometryResource* plane = world.Make(CreatorTypePlane, 2);
  ASSERT_NE(Plane(plane), nullptr);
  ASSERT_EQ(VertexCount(*plane), 9);
  ASSERT_EQ(FaceCount(*plane), 8);
  EXPECT_EQ(plane->Surfaces[0]->MaterialId, 2u);
  // Rows of increasing y, corners at +-1.
  const KPoint& first = plane->Vertices[0].Position;
  const KPoint& last = plane->Vertices[8].Position;
  EXPECT_EQ(std::tie(first.x, first.y, first.z), std::make_tuple(-1.0f, -1.0f, 0.0f));
  EXPECT_EQ(std::tie(last.x, last.y, last.z), std::make_tuple(1.0f, 1.0f, 0.0f));
  // Two sides give rows of three vertices, so vertex 3 starts the middle row.
  EXPECT_EQ(plane->Vertices[3].Position.x, -1.0f);
  EXPECT_EQ(plane->Vertices[3].Position.y, 0.0f);
  // Outline lines: exactly the eight border segments.
  const FlaggedEdges flagged = GetFlaggedEdges(*plane);
  EXPECT_EQ(flagged.edges.size(), 8u);
  // A border segment belongs to one triangle, so counting per face gives the same eight as
  // counting distinct edges.
  EXPECT_EQ(flagged.faceEdges, 8);
  for (const auto& edge : flagged.edges) EXPECT_TRUE(OnBorder(*plane, edge, 1.0f));
}

TEST(KGeometryResourcePlaneCreator, FormsCountsAndEdgeLines) {
  struct Case {
    const char* name;
    float size;
    int sides, lines;
    bool tiling;
    // These set axis 1 and the way both axes combine; axis 2 keeps one filled, one empty and no
    // offset. Sum 0 fills a cell if either axis does, so an axis 1 without gaps fills all nine.
    // Sum 1 needs both: with offset 1 in a period of 1 + 5 the three cells fall on positions 1, 2
    // and 3, none filled. Sum 2 fills where the axes agree, which gives the checkerboard.
    int filled1, empty1, offset1, sum;
    // A full plane of n sides has (n + 1) squared vertices and 2n squared faces, so five sides
    // give 36 and 50. The checkerboard has two cells with one common corner: 4 + 4 - 1 = 7
    // vertices.
    int vertices, faces;
    size_t flaggedEdges;
    // Counts a drawn edge once for every triangle that flags it. The 2 by 2 grid has 8 border and
    // 4 inner segments, 12 in all; the inner ones are flagged from both sides, so this is 8 + 2 *
    // 4 = 16.
    int flaggedFaceEdges;
    // True where no inner line is expected. With tiling this holds even for lines mode 1 when
    // every cell is filled.
    bool allOnBorder;
  };
  // clang-format off
  const Case cases[] = {
      {"one side, outline", 2.0f, 1, 0, false, 1, 1, 0, 2, 4, 2, 4, 4, true},
      {"grid lines", 2.0f, 2, 1, false, 1, 1, 0, 2, 9, 8, 12, 16, false},
      {"lines mode 2 draws the grid", 2.0f, 2, 2, false, 1, 1, 0, 2, 9, 8, 12, 16, false},
      {"outline, 5 sides", 5.0f, 5, 0, false, 1, 1, 0, 2, 36, 50, 20, 20, true},
      {"tiling, checkerboard", 2.0f, 2, 0, true, 1, 1, 0, 2, 7, 4, 8, 8, false},
      {"tiling, every cell", 3.0f, 3, 1, true, 1, 0, 0, 0, 16, 18, 12, 12, true},
      {"tiling, no cell", 3.0f, 3, 1, true, 1, 5, 1, 1, 0, 0, 0, 0, true},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CreatorWorld world;
    KGeometryResource* plane = world.Make(CreatorTypePlane);
    KGeometryResourcePlaneCreatorParameters p;
    p.Size = c.size;
    p.Sides = c.sides;
    p.LinesMode = c.lines;
    p.Tiling = c.tiling;
    p.FilledAxis1 = c.filled1;
    p.EmptyAxis1 = c.empty1;
    p.OffsetAxis1 = c.offset1;
    p.LogicalSum = c.sum;
    Build(plane, p);
    // The surface exists even when the pattern leaves no cell, and then has no faces.
    ASSERT_EQ(plane->Surfaces.size(), 1u);
    EXPECT_EQ(VertexCount(*plane), c.vertices);
    EXPECT_EQ(FaceCount(*plane), c.faces);
    EXPECT_TRUE(MeshCheck::IndicesInRange(*plane));
    const FlaggedEdges flagged = GetFlaggedEdges(*plane);
    EXPECT_EQ(flagged.edges.size(), c.flaggedEdges);
    EXPECT_EQ(flagged.faceEdges, c.flaggedFaceEdges);
    for (const auto& edge : flagged.edges) {
      EXPECT_EQ(DifferingAxes(*plane, edge), 1);  // never a diagonal
      if (c.allOnBorder) EXPECT_TRUE(OnBorder(*plane, edge, c.size / 2));
    }
    for (const KFace& face : plane->Surfaces[0]->Faces) {
      // Counter-clockwise seen from +z, flat.
      const KPoint& a = plane->Vertices[static_cast<size_t>(face.a)].Position;
      const KPoint& b = plane->Vertices[static_cast<size_t>(face.b)].Position;
      const KPoint& d = plane->Vertices[static_cast<size_t>(face.c)].Position;
      // This is the z part of the cross product of two triangle edges; it is positive when the
      // corners run counter-clockwise.
      EXPECT_GT((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x), 0.0f);
      EXPECT_EQ(face.ShadingFlags, 0);
    }
  }
}

TEST(KGeometryResourcePlaneCreator, TiledVerticesAreNumberedByFirstUse) {
  CreatorWorld world;
  KGeometryResource* plane = world.Make(CreatorTypePlane);
  Plane(plane)->SetTiling(true, true);
  // Cells (0, 0) and (1, 1) meet only at the centre.
  ASSERT_EQ(FaceCount(*plane), 4);
  const KFace& first = plane->Surfaces[0]->Faces[0];
  // The first cell is numbered around its corners from the lower left: 0, then 1 to the right, 2
  // at the centre and 3 above 0. Its two triangles share the diagonal 0-2.
  EXPECT_EQ(std::tie(first.a, first.b, first.c), std::make_tuple(0, 1, 2));
  const KFace& second = plane->Surfaces[0]->Faces[1];
  EXPECT_EQ(std::tie(second.a, second.b, second.c), std::make_tuple(0, 2, 3));
  const KPoint& centre = plane->Vertices[2].Position;
  EXPECT_EQ(std::tie(centre.x, centre.y), std::make_tuple(0.0f, 0.0f));
  const KPoint& corner = plane->Vertices[1].Position;
  EXPECT_EQ(std::tie(corner.x, corner.y), std::make_tuple(0.0f, -1.0f));
  // The second cell reuses the centre.
  const KFace& third = plane->Surfaces[0]->Faces[2];
  // The centre is the lower left corner of cell (1, 1), so its first triangle starts with the
  // existing vertex 2 and only three new vertices are added.
  EXPECT_EQ(third.a, 2);
}

TEST(KGeometryResourcePlaneCreator, SettersClampAndRecordUndo) {
  CreatorWorld world;
  KGeometryResource* resource = world.Make(CreatorTypePlane);
  KGeometryResourcePlaneCreator* plane = Plane(resource);
  plane->SetSides(0, true);
  // The setter clamps before it stores, and the mesh is already rebuilt: one side has four
  // corners.
  EXPECT_EQ(plane->GetParameters().Sides, 1);
  EXPECT_EQ(VertexCount(*resource), 4);
  plane->SetSides(250, true);
  EXPECT_EQ(plane->GetParameters().Sides, 100);
  EXPECT_EQ(VertexCount(*resource), 101 * 101);
  plane->SetSize(-1.0f, true);
  EXPECT_FLOAT_EQ(plane->GetParameters().Size, 0.001f);
  plane->SetFilledAxis2(0, true);
  EXPECT_EQ(plane->GetParameters().FilledAxis2, 1);  // equal to the old value: no step
  plane->SetEmptyAxis1(-2, true);
  EXPECT_EQ(plane->GetParameters().EmptyAxis1, 0);
  plane->SetOffsetAxis2(-2, true);
  EXPECT_EQ(plane->GetParameters().OffsetAxis2, 0);  // no step either
  // The four steps are sides 1, sides 100, size 0.001 and empty 0. The two calls whose clamped
  // value equals the stored one add nothing.
  EXPECT_EQ(world.history.GetUndoCount(), 4u);

  // Undo walks back through every committed value.
  world.history.Undo();
  EXPECT_EQ(plane->GetParameters().EmptyAxis1, 1);
  world.history.Undo();
  EXPECT_FLOAT_EQ(plane->GetParameters().Size, 2.0f);
  world.history.Undo();
  // Undoing the step to 100 brings back the clamped 1, not the 0 that was passed in, and the mesh
  // is rebuilt with it.
  EXPECT_EQ(plane->GetParameters().Sides, 1);
  EXPECT_EQ(VertexCount(*resource), 4);
  world.history.Undo();
  EXPECT_EQ(plane->GetParameters().Sides, 2);
  EXPECT_EQ(VertexCount(*resource), 9);
}

std::string PlaneBytes(KGeometryResourcePlaneCreator* plane) {
  // Gives the bytes SaveData writes, so tests can compare them with a fixed dump or with the body
  // they loaded.
  return RecordBytes([plane](std::ostream& out, int& size) { return plane->SaveData(out, size); });
}

TEST(KGeometryResourcePlaneCreator, RecordOfTheDefaults) {
  CreatorWorld world;
  KGeometryResourcePlaneCreator* plane = Plane(world.Make(CreatorTypePlane));
  // The record has 41 bytes, lowest byte first: size as a float (2.0 is 00 00 00 40), sides, lines
  // mode, one byte for tiling, then seven integers: filled, empty and offset, each for axis 1 and
  // 2, and the logical sum.
  EXPECT_EQ(Hex(PlaneBytes(plane)),
            "00 00 00 40 02 00 00 00 00 00 00 00 00 01 00 00 00 01 00 00 00 01 00 00 00 "
            "01 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00");
}

TEST(KGeometryResourcePlaneCreator, LoadedValuesStayAsLoadedAndBuildClamped) {
  CreatorWorld world;
  KGeometryResource* resource = world.Make(CreatorTypePlane);
  KGeometryResourcePlaneCreator* plane = Plane(resource);
  // Sides 0x7FFFFFFF, tiling with a period of 0 and negative offsets.
  const std::string body = std::string(
                               "\x00\x00\x80\x3F"
                               "\xFF\xFF\xFF\x7F"
                               "\x01\x00\x00\x00",
                               12) +
                           "\x01" + std::string(16, '\0') +
                           std::string(
                               "\xFB\xFF\xFF\xFF"
                               "\x00\x00\x00\x80"
                               "\x01\x00\x00\x00",
                               12);
  // 12 bytes for size, sides and lines mode, 1 for tiling, 16 zero bytes for the filled and empty
  // counts, and 12 for both offsets and the sum. A literal cut short at a zero byte would show up
  // here.
  ASSERT_EQ(body.size(), 41u);
  std::istringstream in(body);
  ASSERT_TRUE(plane->LoadData(in, 41));
  // Loading does not clamp, unlike SetSides, which would have stored 100.
  EXPECT_EQ(plane->GetParameters().Sides, 0x7FFFFFFF);
  // A filled count of 0 is built as 1. With no empty cells the period is then 1, so every position
  // is filled whatever the offsets are.
  ASSERT_TRUE(plane->Create());
  // 100 sides, every cell (filled 1, empty 0, and).
  EXPECT_EQ(FaceCount(*resource), 2 * 100 * 100);
  EXPECT_EQ(VertexCount(*resource), 101 * 101);
  // Only the border is drawn, 4 * 100 segments, although the lines mode is 1.
  EXPECT_EQ(GetFlaggedEdges(*resource).edges.size(), 400u);
  // Create clamps for its own use only: saving after the build gives back the very bytes that were
  // loaded.
  EXPECT_EQ(PlaneBytes(plane), body);
}

TEST(KGeometryResourcePlaneCreator, VersionZeroParameters) {
  CreatorWorld world;
  KGeometryResourcePlaneCreator* plane = Plane(world.Make(CreatorTypePlane));
  // The fields come in the same order as in the current record. The six tiling counts are the
  // different values 2 to 7, so two swapped fields would be noticed.
  const std::string body = std::string(
                               "\x00\x00\x40\x40"
                               "\x03\x00\x00\x00"
                               "\x01\x00\x00\x00",
                               12) +
                           "\x01" +
                           std::string(
                               "\x02\x00\x00\x00"
                               "\x03\x00\x00\x00"
                               "\x04\x00\x00\x00"
                               "\x05\x00\x00\x00"
                               "\x06\x00\x00\x00"
                               "\x07\x00\x00\x00"
                               "\x01\x00\x00\x00",
                               28);
  std::istringstream in(body);
  // LoadParameters gets no size, so it has to take the whole block from the stream by itself.
  ASSERT_TRUE(plane->LoadParameters(in));
  const KGeometryResourcePlaneCreatorParameters& p = plane->GetParameters();
  EXPECT_FLOAT_EQ(p.Size, 3.0f);
  EXPECT_EQ(std::tie(p.Sides, p.LinesMode, p.Tiling), std::make_tuple(3, 1, true));
  EXPECT_EQ(std::tie(p.FilledAxis1, p.FilledAxis2, p.EmptyAxis1, p.EmptyAxis2, p.OffsetAxis1,
                     p.OffsetAxis2, p.LogicalSum),
            std::make_tuple(2, 3, 4, 5, 6, 7, 1));
}

}  // namespace
