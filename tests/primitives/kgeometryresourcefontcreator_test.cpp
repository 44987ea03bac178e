/*
 * Feeds hand-made outlines to the letter creator and checks the flat or extruded mesh it makes of
 * them. Each test holds a Letter, whose Build stores the parameters and passes the outline to
 * Create; the outline is an argument of that call, so a later Create without one has nothing to
 * build from. Extruded vertices lie in rows, one row per layer border with one vertex per outline
 * point, and the wall faces come before the caps.
 */
#include "primitives/kgeometryresourcefontcreator.h"

#include <gtest/gtest.h>

#include <vector>

#include "creatortestsupport.h"
#include "support/meshcheck.h"

namespace {

KFontOutlineContour Contour(std::initializer_list<std::pair<int, int>> points,
                            std::initializer_list<int> curves = {}) {
  KFontOutlineContour contour;
  for (const auto& [x, y] : points) contour.emplace_back(KPoint(float(x), float(y), 0.0f), 0);
  // The flags go to the leading points in order. Points beyond the end of the list keep the 0 they
  // were made with, and surplus flags are ignored.
  size_t i = 0;
  for (auto it = contour.begin(); it != contour.end() && i < curves.size(); ++it, ++i)
    it->curve = static_cast<std::uint8_t>(*(curves.begin() + static_cast<long>(i)));
  return contour;
}

// Outer contours run clockwise seen from +z (y up), holes the other way.
const KFontOutlineContour kSquare = Contour({{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}});
const KFontOutlineContour kHole = Contour({{300, 300}, {700, 300}, {700, 700}, {300, 700}});

// Holds a resource without a world around it. The resource owns the creator, so the plain pointer
// beside it is valid only as long as the Letter lives.
struct Letter {
  Letter() : resource(nullptr, nullptr, 0x200002, 3, CreatorTypeLetter, "", "") {
    creator = dynamic_cast<KGeometryResourceFontCreator*>(resource.Creator.get());
  }
  bool Build(const KFontOutlineContours& outline, int segments, bool extrude, float height = 0.4f) {
    // The parameters are written directly and not through setters, which is how segment counts
    // such as 0 and 50 reach Create.
    creator->LetterParameters = {segments, height, extrude};
    return creator->Create(outline);
  }
  KGeometryResource resource;
  KGeometryResourceFontCreator* creator = nullptr;
};

TEST(KGeometryResourceFontCreator, CountsAndSoundness) {
  struct Case {
    const char* name;
    KFontOutlineContours outline;
    int segments;
    bool extrude;
    int vertices;
    int faces;
  };
  // With n outline points and s layers an extruded letter has n(s + 1) vertices and 2ns wall
  // triangles plus two caps. The square with s = 3 gives 4 * 4 = 16 and 24 + 2 * 2 = 28. A cap
  // with the hole takes 8 triangles, so that letter has 16 + 2 * 8 = 32. The last row's 84
  // vertices are 21 rows of 4, so 50 segments are built as 20.
  const std::vector<Case> cases = {
      {"square", {kSquare}, 1, true, 8, 12},
      {"square of three layers", {kSquare}, 3, true, 16, 28},
      {"flat square", {kSquare}, 1, false, 4, 2},
      {"square with a hole", {kSquare, kHole}, 1, true, 16, 32},
      {"flat square with a hole", {kSquare, kHole}, 2, false, 8, 8},
      // Segments that no setter gives are built as the nearest they allow.
      {"no segments", {kSquare}, 0, true, 8, 12},
      {"too many segments", {kSquare}, 50, true, 84, 164},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Letter letter;
    ASSERT_NE(letter.creator, nullptr);
    ASSERT_TRUE(letter.Build(c.outline, c.segments, c.extrude));
    EXPECT_EQ(VertexCount(letter.resource), c.vertices);
    EXPECT_EQ(FaceCount(letter.resource), c.faces);
    EXPECT_EQ(letter.resource.Surfaces[0]->MaterialId, 3u);
    if (c.extrude) {
      EXPECT_TRUE(MeshCheck::IsSoundClosedMesh(letter.resource));
    } else {
      EXPECT_TRUE(MeshCheck::IndicesInRange(letter.resource));
      for (const KFace& face : letter.resource.Surfaces[0]->Faces) {
        const KPoint& a = letter.resource.Vertices[static_cast<size_t>(face.a)].Position;
        const KPoint& b = letter.resource.Vertices[static_cast<size_t>(face.b)].Position;
        const KPoint& d = letter.resource.Vertices[static_cast<size_t>(face.c)].Position;
        // Flat letters face +z.
        EXPECT_GT((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x), 0.0f);
      }
    }
  }
}

TEST(KGeometryResourceFontCreator, LayersAndAlternatingDiagonals) {
  Letter letter;
  ASSERT_TRUE(letter.Build({kSquare}, 3, true, 0.6f));
  // Layer j at z = +h/2 - j h/3, outline units scaled by 0.001.
  EXPECT_EQ(letter.resource.Vertices[1].Position, KPoint(0.0f, 1.0f, 0.3f));
  // Row 3, point 2: the last row lies at 0.3 - 0.6 = -0.3. Vertex 4 starts row 1 at 0.3 - 0.2 =
  // 0.1.
  EXPECT_NEAR(letter.resource.Vertices[3 * 4 + 2].Position.z, -0.3f, 1e-6);
  EXPECT_NEAR(letter.resource.Vertices[4].Position.z, 0.1f, 1e-6);
  const auto& faces = letter.resource.Surfaces[0]->Faces;
  // First quad: diagonal from v(0) to w(1); the next quad's the other way.
  EXPECT_EQ(std::make_tuple(faces[0].a, faces[0].b, faces[0].c), std::make_tuple(0, 1, 5));
  // The flags belong to the edges a-b, b-c and c-a. The hidden one is 5-0 here and 5-2 in face 2,
  // so the diagonals are never drawn.
  EXPECT_EQ(std::vector<int>(faces[0].EdgeFlags, faces[0].EdgeFlags + 3),
            (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(std::make_tuple(faces[2].a, faces[2].b, faces[2].c), std::make_tuple(5, 2, 6));
  EXPECT_EQ(std::vector<int>(faces[2].EdgeFlags, faces[2].EdgeFlags + 3),
            (std::vector<int>{0, 1, 1}));
  // Four quads a layer: the alternation runs on into the next layer.
  EXPECT_EQ(faces[8].EdgeFlags[0], 1);
  // Two faces a quad: face 8 opens quad 4, which is cut like quad 0, and face 10 opens quad 5, cut
  // like quad 1.
  EXPECT_EQ(faces[10].EdgeFlags[0], 0);
}

TEST(KGeometryResourceFontCreator, CurvedStretchesAreShadedSmoothly) {
  Letter letter;
  ASSERT_TRUE(
      letter.Build({Contour({{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}}, {1, 0, 1, 0})}, 1, true));
  const auto& faces = letter.resource.Surfaces[0]->Faces;
  ASSERT_EQ(faces.size(), 12u);
  // A point's curve flag decides the shading of the wall quad that starts at it, and both
  // triangles of the quad take it. The caps, faces 8 to 11, stay flat.
  const std::vector<int> wallShading = {1, 1, 0, 0, 1, 1, 0, 0};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(faces[i].ShadingFlags, wallShading[i]) << i;
  for (size_t i = 8; i < 12; ++i) EXPECT_EQ(faces[i].ShadingFlags, 0) << i;
}

TEST(KGeometryResourceFontCreator, EmptyOutlinesAndOtherCalls) {
  Letter letter;
  ASSERT_TRUE(letter.Build({kSquare}, 1, true));
  // Create without an outline fails and must leave the built mesh alone; the notification below
  // must not disturb it either.
  EXPECT_FALSE(letter.creator->Create());
  EXPECT_EQ(VertexCount(letter.resource), 8);
  letter.creator->Notify(nullptr, NotifyRebuild | NotifyCreatorRefresh);
  EXPECT_EQ(FaceCount(letter.resource), 12);
  std::ostringstream out;
  int size = 0;
  EXPECT_FALSE(letter.creator->SaveData(out, size));
  EXPECT_EQ(size, 0);

  // An empty outline is a success, not a failure: it clears the earlier square. A single contour
  // without points does the same.
  ASSERT_TRUE(letter.Build({}, 1, true));
  EXPECT_TRUE(letter.resource.Vertices.empty());
  EXPECT_TRUE(letter.resource.Surfaces.empty());
  ASSERT_TRUE(letter.Build({KFontOutlineContour{}}, 1, true));
  EXPECT_TRUE(letter.resource.Surfaces.empty());
}

TEST(KGeometryResourceFontCreator, UncuttableCapsLeaveTheLetterEmpty) {
  Letter letter;
  // Two points make a contour that cannot be triangulated.
  ASSERT_TRUE(letter.Build({Contour({{0, 0}, {0, 1000}})}, 1, true));
  // Create still reports success and keeps the two rows of two vertices, but the walls are missing
  // along with the caps.
  EXPECT_EQ(VertexCount(letter.resource), 4);
  EXPECT_EQ(FaceCount(letter.resource), 0);
}

}  // namespace
