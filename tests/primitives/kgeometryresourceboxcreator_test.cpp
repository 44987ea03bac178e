/*
 * Checks the box creator from its parameters to the finished mesh: counts, tiling patterns, drawn
 * edges, clamping, undo steps and the stored record. Patterns with gaps leave the cube open, so
 * two helpers judge those meshes: Welded looks for unused or doubled vertices and FacesOutward for
 * wrong winding. Build sets a whole block and leaves the history alone, while the undo tests use
 * the setters, whose second argument tells a step of a drag (false) from its commit (true). A full
 * box of n segments has 6 * n * n + 2 vertices and 12 * n * n faces, the source of many numbers
 * below.
 */
#include "primitives/kgeometryresourceboxcreator.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <tuple>

#include "creatortestsupport.h"
#include "support/meshcheck.h"

namespace {

// Sets a whole block without undo, then rebuilds.
void Build(KGeometryResource* resource, const KGeometryResourceBoxCreatorParameters& p) {
  // The exchange may write to its argument, so the caller's block is copied; one test goes on to
  // alter its block and build a second box from it.
  KGeometryResourceBoxCreatorParameters copy = p;
  Box(resource)->ExchangeParameters(copy);
  ASSERT_TRUE(Box(resource)->Create());
}

// Every vertex is used by a face and no two vertices share a position: the
// sides reach the points that earlier sides made on their common edges.
::testing::AssertionResult Welded(const KGeometryResource& mesh) {
  // Filled from the faces first, so that the loop over the vertices can report an unused one as
  // soon as it meets it.
  std::vector<bool> used(mesh.Vertices.size(), false);
  for (const auto& surface : mesh.Surfaces)
    for (const KFace& face : surface->Faces)
      for (int index : {face.a, face.b, face.c}) used[static_cast<size_t>(index)] = true;
  std::map<std::tuple<float, float, float>, int> positions;
  for (size_t i = 0; i < mesh.Vertices.size(); ++i) {
    if (!used[i]) return ::testing::AssertionFailure() << "vertex " << i << " is not used";
    const KPoint& p = mesh.Vertices[i].Position;
    // The map holds the first vertex found at a position, so on a clash the message can name both.
    // Positions match only if the floats are equal, which asks the sides to reuse a vertex and not
    // to compute it again.
    auto [it, inserted] = positions.try_emplace({p.x + 0.0f, p.y + 0.0f, p.z + 0.0f}, int(i));
    if (!inserted)
      return ::testing::AssertionFailure()
             << "vertices " << it->second << " and " << i << " share a position";
  }
  // A mesh without vertices passes as well; the pattern that builds no cell relies on that.
  return ::testing::AssertionSuccess();
}

// Every face of a box centred on the origin faces away from the centre.
::testing::AssertionResult FacesOutward(const KGeometryResource& mesh) {
  for (const auto& surface : mesh.Surfaces) {
    for (size_t f = 0; f < surface->Faces.size(); ++f) {
      const KFace& face = surface->Faces[f];
      const KPoint& a = mesh.Vertices[static_cast<size_t>(face.a)].Position;
      const KPoint& b = mesh.Vertices[static_cast<size_t>(face.b)].Position;
      const KPoint& c = mesh.Vertices[static_cast<size_t>(face.c)].Position;
      const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
      const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
      // The cross product of the edges a-b and a-c, which points to the side from which a, b, c
      // run counterclockwise.
      const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
      // The sum of the corners is three times the face's centre, and the factor does not change
      // the sign. On the side x = 0.5 the sum has x = 1.5, so a normal along +x gives a positive
      // product and one along -x a negative one.
      const double centre =
          nx * (a.x + b.x + c.x) + ny * (a.y + b.y + c.y) + nz * (a.z + b.z + c.z);
      // Written as a negated comparison so that a face without area, which gives 0, and a NaN fail
      // too.
      if (!(centre > 0.0)) return ::testing::AssertionFailure() << "face " << f << " faces inward";
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(KGeometryResourceBoxCreator, DefaultBoxIsTheSingleBox) {
  CreatorWorld world;
  KGeometryResource* box = world.Make(CreatorTypeBox, 3);
  ASSERT_NE(Box(box), nullptr);
  EXPECT_EQ(box->GetCreatorType(), CreatorTypeBox);
  ASSERT_EQ(VertexCount(*box), 8);
  ASSERT_EQ(FaceCount(*box), 12);
  // Fixes the place of one vertex in the order; the loop below only proves that each vertex is
  // some corner of the cube.
  const KPoint& v5 = box->Vertices[5].Position;
  EXPECT_FLOAT_EQ(v5.x, 0.5f);
  EXPECT_FLOAT_EQ(v5.y, -0.5f);
  EXPECT_FLOAT_EQ(v5.z, 0.5f);
  for (const KVertex& v : box->Vertices) {
    EXPECT_FLOAT_EQ(std::fabs(v.Position.x), 0.5f);
    EXPECT_FLOAT_EQ(std::fabs(v.Position.y), 0.5f);
    EXPECT_FLOAT_EQ(std::fabs(v.Position.z), 0.5f);
  }
  EXPECT_TRUE(MeshCheck::IsSoundClosedMesh(*box));
  EXPECT_EQ(box->Surfaces[0]->MaterialId, 3u);
  // The twelve cube edges are drawn, no diagonal.
  const FlaggedEdges flagged = GetFlaggedEdges(*box);
  EXPECT_EQ(flagged.edges.size(), 12u);
  // A cube edge changes one coordinate between its ends, the diagonal of a side changes two.
  for (const auto& edge : flagged.edges) EXPECT_EQ(DifferingAxes(*box, edge), 1);
}

TEST(KGeometryResourceBoxCreator, FormsCountsAndEdgeLines) {
  struct Case {
    const char* name;
    int segments;
    bool tiling, skew;
    // The pattern in rows and columns. In the entry without cells, filled 1 and empty 5 make a
    // period of 6, and offset 1 moves rows 0 to 2 to places 1 to 3, all of them empty.
    int filled1, filled2, empty1, empty2, offset1, sum, lines;
    // For three segments without gaps these are 6 * 9 + 2 = 56 and 12 * 9 = 108. A box with one
    // segment has 8 and 12, tiled or not.
    int vertices, faces;
    // False only for the entry that builds nothing, as the other patterns here leave no gap.
    bool closed;
    // With two segments the edge lines are 12 cube edges of 2 pieces each, 24 in all; the grid
    // adds the lines inside the sides and reaches 48; the skew lines are the 24 cell diagonals. An
    // unknown mode draws the edge lines, 12 * 3 = 36 for three segments.
    size_t flaggedEdges;  // distinct flagged edges
    // Twice the number above in each entry, because the two faces at an edge both carry its flag.
    // An edge flagged on one side only would break this.
    int flaggedFaceEdges;
    // Skew lines give 2 for two segments but 1 for a single one, where the cube edges are drawn in
    // place of diagonals.
    int flaggedAxes;  // 1 grid lines only, 2 diagonals only, 0 no check
  };
  // clang-format off
  const Case cases[] = {
      {"single, skew lines", 1, false, false, 3, 1, 1, 2, 0, 1, 2, 8, 12, true, 12, 24, 1},
      {"segments 2, edge lines", 2, false, false, 3, 1, 1, 2, 0, 1, 0, 26, 48, true, 24, 48, 1},
      {"segments 2, grid lines", 2, false, false, 3, 1, 1, 2, 0, 1, 1, 26, 48, true, 48, 96, 1},
      {"segments 2, skew lines", 2, false, false, 3, 1, 1, 2, 0, 1, 2, 26, 48, true, 24, 48, 2},
      {"segments 3, unknown lines mode", 3, false, false, 3, 1, 1, 2, 0, 1, 9, 56, 108, true, 36, 72, 1},
      {"skew tiling without tiling", 2, false, true, 3, 1, 1, 2, 0, 1, 1, 26, 48, true, 48, 96, 1},
      {"tiling, every cell", 2, true, false, 1, 1, 0, 0, 0, 1, 1, 26, 48, true, 0, 0, 0},
      {"tiling, default pattern, one segment", 1, true, false, 3, 1, 1, 2, 0, 1, 0, 8, 12, true, 0, 0, 0},
      {"tiling, no cell", 3, true, false, 1, 1, 5, 0, 1, 1, 0, 0, 0, false, 0, 0, 0},
      {"skew tiling, every half cell", 3, true, true, 1, 1, 1, 1, 0, 1, 0, 56, 108, true, 0, 0, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CreatorWorld world;
    KGeometryResource* box = world.Make(CreatorTypeBox);
    KGeometryResourceBoxCreatorParameters p;
    p.Segments = c.segments;
    p.Tiling = c.tiling;
    p.SkewTiling = c.skew;
    p.FilledAxis1 = c.filled1;
    p.FilledAxis2 = c.filled2;
    p.EmptyAxis1 = c.empty1;
    p.EmptyAxis2 = c.empty2;
    p.OffsetAxis1 = c.offset1;
    p.LogicalSum = c.sum;
    p.LinesMode = c.lines;
    Build(box, p);
    ASSERT_EQ(box->Surfaces.size(), 1u);
    EXPECT_EQ(VertexCount(*box), c.vertices);
    EXPECT_EQ(FaceCount(*box), c.faces);
    EXPECT_TRUE(Welded(*box));
    EXPECT_TRUE(FacesOutward(*box));
    if (c.closed) EXPECT_TRUE(MeshCheck::IsSoundClosedMesh(*box));
    const FlaggedEdges flagged = GetFlaggedEdges(*box);
    EXPECT_EQ(flagged.edges.size(), c.flaggedEdges);
    EXPECT_EQ(flagged.faceEdges, c.flaggedFaceEdges);
    if (c.flaggedAxes != 0)
      for (const auto& edge : flagged.edges) EXPECT_EQ(DifferingAxes(*box, edge), c.flaggedAxes);
    for (const KFace& face : box->Surfaces[0]->Faces) EXPECT_EQ(face.ShadingFlags, 0);
  }
}

TEST(KGeometryResourceBoxCreator, EdgeLinesLieOnTheCubeEdges) {
  CreatorWorld world;
  KGeometryResource* box = world.Make(CreatorTypeBox);
  Box(box)->SetSegments(2, true);
  for (const auto& edge : GetFlaggedEdges(*box).edges) {
    const KPoint& a = box->Vertices[static_cast<size_t>(edge.first)].Position;
    const KPoint& b = box->Vertices[static_cast<size_t>(edge.second)].Position;
    // A cube edge has two coordinates at +-0.5 at both ends.
    int onFaces = 0;
    for (auto [p, q] : {std::pair{a.x, b.x}, std::pair{a.y, b.y}, std::pair{a.z, b.z}})
      onFaces += std::fabs(p) == 0.5f && p == q;
    // An edge from (0, 0, 0.5) to (0.5, 0, 0.5) lies inside a side and would count 1, since only z
    // stays at 0.5.
    EXPECT_EQ(onFaces, 2);
  }
}

TEST(KGeometryResourceBoxCreator, TiledRowsOfEverySide) {
  // Filled 1 / empty 1 on axis 1 (rows), every column, and: rows 0 and 2 of
  // every side are built.
  CreatorWorld world;
  KGeometryResource* box = world.Make(CreatorTypeBox);
  KGeometryResourceBoxCreatorParameters p;
  p.Segments = 4;
  p.Tiling = true;
  p.FilledAxis1 = 1;
  p.EmptyAxis1 = 1;
  p.FilledAxis2 = 1;
  p.EmptyAxis2 = 0;
  p.LogicalSum = 1;
  Build(box, p);
  // Six sides, two of four rows, four columns, two triangles a cell: 96 faces against 192 for the
  // full box.
  EXPECT_EQ(FaceCount(*box), 6 * 2 * 4 * 2);
  EXPECT_TRUE(Welded(*box));
  EXPECT_TRUE(FacesOutward(*box));
  // Only outlines stay drawn: no cell diagonal, some strip borders.
  const FlaggedEdges flagged = GetFlaggedEdges(*box);
  // Needed because the loop after it would pass without checking anything if no edge were flagged.
  EXPECT_GT(flagged.edges.size(), 0u);
  for (const auto& edge : flagged.edges) EXPECT_EQ(DifferingAxes(*box, edge), 1);
}

TEST(KGeometryResourceBoxCreator, SkewTilingEverywhereEqualsTheFullTiledBox) {
  CreatorWorld world;
  KGeometryResource* tiled = world.Make(CreatorTypeBox);
  KGeometryResource* skew = world.Make(CreatorTypeBox);
  KGeometryResourceBoxCreatorParameters p;
  p.Segments = 4;
  p.Tiling = true;
  p.FilledAxis1 = p.FilledAxis2 = 2;
  p.EmptyAxis1 = p.EmptyAxis2 = 0;
  Build(tiled, p);
  // The block is used again with only these values changed. In this skew pattern an empty count of
  // 1 leaves no gap, where plain tiling needs 0 to fill each cell.
  p.SkewTiling = true;
  p.EmptyAxis1 = p.EmptyAxis2 = 1;
  Build(skew, p);
  // These stop the test on a mismatch, as the loops below use the index of one mesh in the other.
  ASSERT_EQ(VertexCount(*tiled), VertexCount(*skew));
  ASSERT_EQ(FaceCount(*tiled), FaceCount(*skew));
  for (size_t i = 0; i < tiled->Vertices.size(); ++i) {
    EXPECT_EQ(tiled->Vertices[i].Position.x, skew->Vertices[i].Position.x);
    EXPECT_EQ(tiled->Vertices[i].Position.y, skew->Vertices[i].Position.y);
    EXPECT_EQ(tiled->Vertices[i].Position.z, skew->Vertices[i].Position.z);
  }
  for (size_t f = 0; f < tiled->Surfaces[0]->Faces.size(); ++f) {
    const KFace& a = tiled->Surfaces[0]->Faces[f];
    const KFace& b = skew->Surfaces[0]->Faces[f];
    // The same corner numbers in the same order, so both ways of tiling have to visit sides and
    // cells alike, and not merely arrive at the same shape.
    EXPECT_EQ(std::tie(a.a, a.b, a.c), std::tie(b.a, b.b, b.c));
  }
}

TEST(KGeometryResourceBoxCreator, SkewTilingPatternsStayWeldedAndOutward) {
  // Patterns that mix all five cell types.
  for (auto [filled, empty, sum] : {std::tuple{1, 2, 1}, {2, 3, 0}, {1, 3, 2}, {3, 4, 1}}) {
    SCOPED_TRACE(testing::Message() << filled << " " << empty << " " << sum);
    CreatorWorld world;
    KGeometryResource* box = world.Make(CreatorTypeBox);
    KGeometryResourceBoxCreatorParameters p;
    p.Segments = 5;
    p.Tiling = p.SkewTiling = true;
    p.FilledAxis1 = p.FilledAxis2 = filled;
    p.EmptyAxis1 = p.EmptyAxis2 = empty;
    p.LogicalSum = sum;
    Build(box, p);
    EXPECT_GT(FaceCount(*box), 0);
    // A full box of five segments has 12 * 25 = 300 faces. Staying below that, and above 0, shows
    // that the pattern really leaves some cells out.
    EXPECT_LT(FaceCount(*box), 12 * 25);
    // Comes ahead of the next two checks because they use these corner numbers to look up
    // vertices.
    EXPECT_TRUE(MeshCheck::IndicesInRange(*box));
    EXPECT_TRUE(Welded(*box));
    EXPECT_TRUE(FacesOutward(*box));
  }
}

TEST(KGeometryResourceBoxCreator, SettersClamp) {
  struct Case {
    const char* name;
    // The setter and the field it changes are held as member pointers, so one loop serves all the
    // integer parameters and a new one needs only another entry.
    void (KGeometryResourceBoxCreator::*set)(int, bool);
    int value;
    int KGeometryResourceBoxCreatorParameters::*field;
    // Segments stay within 1 to 100, filled counts start at 1, empty counts and offsets at 0. The
    // logical sum and the lines mode are stored as given, even when negative or unknown.
    int stored;
  };
  using P = KGeometryResourceBoxCreatorParameters;
  using C = KGeometryResourceBoxCreator;
  // clang-format off
  const Case cases[] = {
      {"segments 0", &C::SetSegments, 0, &P::Segments, 1},
      {"segments 250", &C::SetSegments, 250, &P::Segments, 100},
      {"segments 100", &C::SetSegments, 100, &P::Segments, 100},
      {"filled axis 1 0", &C::SetFilledAxis1, 0, &P::FilledAxis1, 1},
      {"filled axis 2 -5", &C::SetFilledAxis2, -5, &P::FilledAxis2, 1},
      {"empty axis 1 -1", &C::SetEmptyAxis1, -1, &P::EmptyAxis1, 0},
      {"empty axis 2 -3", &C::SetEmptyAxis2, -3, &P::EmptyAxis2, 0},
      {"offset axis 1 -2", &C::SetOffsetAxis1, -2, &P::OffsetAxis1, 0},
      {"offset axis 2 7", &C::SetOffsetAxis2, 7, &P::OffsetAxis2, 7},
      {"logical sum 9", &C::SetLogicalSum, 9, &P::LogicalSum, 9},
      {"lines mode -4", &C::SetLinesMode, -4, &P::LinesMode, -4},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CreatorWorld world;
    KGeometryResourceBoxCreator* box = Box(world.Make(CreatorTypeBox));
    (box->*c.set)(c.value, true);
    EXPECT_EQ(box->GetParameters().*c.field, c.stored);
  }
  CreatorWorld world;
  KGeometryResourceBoxCreator* box = Box(world.Make(CreatorTypeBox));
  box->SetSize(0.0f, true);
  // Zero is raised to the smallest size, so a box built after a setter call has an extent.
  EXPECT_FLOAT_EQ(box->GetParameters().Size, 0.001f);
  box->SetSize(2.5f, true);
  EXPECT_FLOAT_EQ(box->GetParameters().Size, 2.5f);
}

TEST(KGeometryResourceBoxCreator, DragThenCommitIsOneUndoStep) {
  CreatorWorld world;
  KGeometryResource* resource = world.Make(CreatorTypeBox);
  KGeometryResourceBoxCreator* box = Box(resource);
  // The first call with false remembers the block as it was, with one segment; the second must not
  // replace that memory.
  box->SetSegments(3, false);
  box->SetSegments(4, false);
  EXPECT_EQ(world.history.GetUndoCount(), 0u);
  EXPECT_EQ(VertexCount(*resource), 6 * 16 + 2);  // rebuilt while dragging
  box->SetSegments(2, true);
  // The commit compares with the remembered block, so the values 3 and 4 on the way leave no steps
  // of their own.
  EXPECT_EQ(world.history.GetUndoCount(), 1u);
  EXPECT_EQ(VertexCount(*resource), 26);
  EXPECT_EQ(FaceCount(*resource), 48);

  // Committing the value in force records nothing but still rebuilds.
  resource->Vertices[0].Position = KPoint(9, 9, 9);
  box->SetSegments(2, true);
  EXPECT_EQ(world.history.GetUndoCount(), 1u);
  EXPECT_NE(resource->Vertices[0].Position.x, 9.0f);

  ASSERT_TRUE(world.history.Undo());
  // Back to 1, the value before the drag. The mesh is checked too, since an undo that restored
  // only the parameters would leave 26 vertices.
  EXPECT_EQ(box->GetParameters().Segments, 1);
  EXPECT_EQ(VertexCount(*resource), 8);
  EXPECT_EQ(FaceCount(*resource), 12);
  EXPECT_TRUE(MeshCheck::IsSoundClosedMesh(*resource));
  ASSERT_TRUE(world.history.Redo());
  EXPECT_EQ(box->GetParameters().Segments, 2);
  EXPECT_EQ(VertexCount(*resource), 26);
  EXPECT_EQ(FaceCount(*resource), 48);
  EXPECT_TRUE(MeshCheck::IsSoundClosedMesh(*resource));
}

TEST(KGeometryResourceBoxCreator, DraggingBackToTheStartRecordsNothing) {
  CreatorWorld world;
  KGeometryResourceBoxCreator* box = Box(world.Make(CreatorTypeBox));
  box->SetSize(3.0f, false);
  box->SetSize(1.0f, true);
  // The committed size equals the one remembered at the start, 1.0, so there is nothing to undo.
  EXPECT_EQ(world.history.GetUndoCount(), 0u);
  EXPECT_FLOAT_EQ(box->GetParameters().Size, 1.0f);
  // The next drag starts a fresh snapshot.
  box->SetSize(2.0f, false);
  box->SetSize(4.0f, true);
  ASSERT_EQ(world.history.GetUndoCount(), 1u);
  world.history.Undo();
  // Had the memory of the first drag or the 2.0 of this one been recorded, the undo would give
  // something other than the size before the second drag.
  EXPECT_FLOAT_EQ(box->GetParameters().Size, 1.0f);
}

TEST(KGeometryResourceBoxCreator, UpdateBatchIsOneStepAndOneRebuild) {
  CreatorWorld world;
  KGeometryResource* resource = world.Make(CreatorTypeBox);
  KGeometryResourceBoxCreator* box = Box(resource);
  // Taken as a base so that the checks do not depend on how many redraws came before.
  const int redraws = world.observer.redraws;
  // From here to EndUpdate the setters change the block only; the rebuild and the messages wait
  // for the end.
  box->BeginUpdate();
  box->SetSegments(2, false);
  box->SetTiling(true, false);
  box->SetFilledAxis1(1, false);
  box->SetEmptyAxis1(0, false);
  box->SetLogicalSum(0, false);
  // Locked: nothing rebuilt, nothing passed on.
  EXPECT_EQ(VertexCount(*resource), 8);
  EXPECT_EQ(world.observer.redraws, redraws);
  // One rebuild, one redraw and one undo step for five setters. Filled 1 and empty 0 leave no row
  // out, so the box of two segments is complete with 26 vertices.
  box->EndUpdate(true);
  EXPECT_EQ(world.observer.redraws, redraws + 1);
  EXPECT_EQ(VertexCount(*resource), 26);
  ASSERT_EQ(world.history.GetUndoCount(), 1u);

  world.history.Undo();
  // The resource was new, so one undo has to bring back the default values of all five parameters
  // together.
  const KGeometryResourceBoxCreatorParameters defaults;
  EXPECT_EQ(box->GetParameters().Segments, defaults.Segments);
  EXPECT_EQ(box->GetParameters().Tiling, defaults.Tiling);
  EXPECT_EQ(box->GetParameters().FilledAxis1, defaults.FilledAxis1);
  EXPECT_EQ(box->GetParameters().EmptyAxis1, defaults.EmptyAxis1);
  EXPECT_EQ(box->GetParameters().LogicalSum, defaults.LogicalSum);
  EXPECT_EQ(VertexCount(*resource), 8);

  // A cancelled batch keeps its values and records nothing.
  box->BeginUpdate();
  box->SetSegments(3, false);
  // False gives up the undo step but not the changes: the mesh is still rebuilt with three
  // segments, 6 * 9 + 2 = 56 vertices. The count is 0 because the step before was undone and none
  // was added.
  box->EndUpdate(false);
  EXPECT_EQ(box->GetParameters().Segments, 3);
  EXPECT_EQ(VertexCount(*resource), 56);
  EXPECT_EQ(world.history.GetUndoCount(), 0u);
}

std::string BoxBytes(KGeometryResourceBoxCreator* box) {
  return RecordBytes([box](std::ostream& out, int& size) { return box->SaveData(out, size); });
}

TEST(KGeometryResourceBoxCreator, RecordKeepsItsStoredOrder) {
  CreatorWorld world;
  KGeometryResourceBoxCreator* box = Box(world.Make(CreatorTypeBox));
  KGeometryResourceBoxCreatorParameters p;
  p.Size = 1.5f;
  p.Segments = 3;
  // The two flags take one byte each, so the first axis value starts at byte 10 of the record and
  // the whole comes to 42 bytes.
  p.Tiling = true;
  p.SkewTiling = false;
  p.FilledAxis1 = 3;
  p.FilledAxis2 = 1;
  p.EmptyAxis1 = 1;
  p.EmptyAxis2 = 2;
  p.OffsetAxis1 = 4;
  p.OffsetAxis2 = 5;
  // Differs from the logical sum below, so the expected bytes show which of the two is written
  // first.
  p.LinesMode = 1;
  p.LogicalSum = 2;
  box->ExchangeParameters(p);
  // The logical sum is stored before the lines mode.
  EXPECT_EQ(Hex(BoxBytes(box)),
            "00 00 C0 3F 03 00 00 00 01 00 03 00 00 00 01 00 00 00 01 00 00 00 02 00 00 00 "
            "04 00 00 00 05 00 00 00 02 00 00 00 01 00 00 00");
}

TEST(KGeometryResourceBoxCreator, LoadedValuesStayAsLoadedAndBuildClamped) {
  CreatorWorld world;
  KGeometryResource* resource = world.Make(CreatorTypeBox);
  KGeometryResourceBoxCreator* box = Box(resource);
  // Size -5, segments 0, tiling with periods of 0 and negative offsets.
  const std::string body = std::string("\x00\x00\xA0\xC0", 4) + std::string("\x00\x00\x00\x00", 4) +
                           "\x01" + std::string("\x00", 1) + std::string(16, '\0') +
                           std::string(
                               "\xFF\xFF\xFF\xFF"
                               "\xFE\xFF\xFF\xFF"
                               "\x07\x00\x00\x00"
                               "\x00\x00\x00\x00",
                               16);
  // The body is joined from pieces with zero bytes, whose lengths have to be given by hand; this
  // catches a wrong one before the loader sees it.
  ASSERT_EQ(body.size(), 42u);
  std::istringstream in(body);
  ASSERT_TRUE(box->LoadData(in, 42));
  // Reading does not clamp. The limits of the setters are applied during the build, to the values
  // it uses and not to the block.
  EXPECT_EQ(box->GetParameters().Segments, 0);
  EXPECT_EQ(box->GetParameters().FilledAxis1, 0);
  EXPECT_EQ(box->GetParameters().OffsetAxis2, -2);
  ASSERT_TRUE(box->Create());
  // Built as one segment with every cell: the whole cube of edge 0.001.
  EXPECT_EQ(VertexCount(*resource), 8);
  EXPECT_EQ(FaceCount(*resource), 12);
  EXPECT_TRUE(MeshCheck::IsClosed(*resource));
  // The negative size becomes 0.001, and a corner lies half of that from the centre.
  EXPECT_FLOAT_EQ(std::fabs(resource->Vertices[0].Position.x), 0.0005f);
  // The build must not write its clamped values into the block, or loading and saving a scene
  // would alter the record.
  EXPECT_EQ(BoxBytes(box), body);

  // A huge count builds at the largest segments.
  std::string huge = body;
  // Bytes 4 to 7 hold the segments, now 2147483647 with the low byte first. Without the limit the
  // vertex count would overflow an int.
  huge.replace(4, 4, "\xFF\xFF\xFF\x7F", 4);
  // Byte 8 is the tiling flag; with it off the box has no gaps and the full counts apply: 60002
  // vertices and 120000 faces.
  huge[8] = 0;
  std::istringstream hugeIn(huge);
  ASSERT_TRUE(box->LoadData(hugeIn, 42));
  ASSERT_TRUE(box->Create());
  EXPECT_EQ(VertexCount(*resource), 6 * 100 * 100 + 2);
  EXPECT_EQ(FaceCount(*resource), 12 * 100 * 100);
  EXPECT_EQ(BoxBytes(box), huge);
}

TEST(KGeometryResourceBoxCreator, AssignCopiesTheBlockOfABoxOnly) {
  CreatorWorld world;
  KGeometryResource* source = world.Make(CreatorTypeBox, 4);
  KGeometryResource* target = world.Make(CreatorTypeBox, 9);
  KGeometryResource* plane = world.Make(CreatorTypePlane, 6);
  Box(source)->SetSegments(5, true);
  // The result is the source seen as a box, and both blocks have been copied: five segments and
  // material 4.
  EXPECT_EQ(Box(target)->Assign(source->Creator.get()), Box(source));
  EXPECT_EQ(Box(target)->GetParameters().Segments, 5);
  EXPECT_EQ(Box(target)->GetCommonParameters().MaterialId, 4);
  // A null result does not mean that nothing happened. The common block of the plane is taken
  // over, so the material becomes 6, and only the box's own values stay.
  EXPECT_EQ(Box(target)->Assign(plane->Creator.get()), nullptr);
  EXPECT_EQ(Box(target)->GetParameters().Segments, 5);
  EXPECT_EQ(Box(target)->GetCommonParameters().MaterialId, 6);
  EXPECT_EQ(Box(target)->Assign(nullptr), nullptr);
}

TEST(KGeometryResourceBoxCreator, VersionZeroParameters) {
  CreatorWorld world;
  KGeometryResourceBoxCreator* box = Box(world.Make(CreatorTypeBox));
  const std::string body = std::string(
                               "\x00\x00\x00\x40"
                               "\x02\x00\x00\x00",
                               8) +
                           "\x01\x01" +
                           std::string(
                               "\x01\x00\x00\x00"
                               "\x02\x00\x00\x00"
                               "\x03\x00\x00\x00"
                               "\x04\x00\x00\x00"
                               "\x05\x00\x00\x00"
                               "\x06\x00\x00\x00"
                               "\x01\x00\x00\x00"
                               "\x02\x00\x00\x00",
                               32);
  std::istringstream in(body);
  // This reader gets no size, so it takes the fields one after another until they are all read or
  // the stream runs out.
  ASSERT_TRUE(box->LoadParameters(in));
  const KGeometryResourceBoxCreatorParameters& p = box->GetParameters();
  EXPECT_FLOAT_EQ(p.Size, 2.0f);
  EXPECT_EQ(p.Segments, 2);
  EXPECT_TRUE(p.Tiling);
  EXPECT_TRUE(p.SkewTiling);
  EXPECT_EQ(std::tie(p.FilledAxis1, p.FilledAxis2, p.EmptyAxis1, p.EmptyAxis2, p.OffsetAxis1,
                     p.OffsetAxis2),
            std::make_tuple(1, 2, 3, 4, 5, 6));
  // Here too the logical sum comes before the lines mode; the values 1 and 2 would be exchanged
  // otherwise.
  EXPECT_EQ(p.LogicalSum, 1);
  EXPECT_EQ(p.LinesMode, 2);
  // Twenty bytes end in the middle of the first empty count, which takes bytes 18 to 21.
  std::istringstream shortIn(body.substr(0, 20));
  EXPECT_FALSE(box->LoadParameters(shortIn));
}

}  // namespace
