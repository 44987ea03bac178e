#include "mesh/ksurfacebufferbuilder.h"

#include <gtest/gtest.h>

#include <vector>

#include "mesh/kvertexbuffer.h"

// The builders need no context: without one there are no buffer objects and
// the client arrays stay to be read here.
namespace {

std::vector<KVertex> Triangle() {
  return {KVertex(KPoint(0, 0, 0)), KVertex(KPoint(1, 0, 0)), KVertex(KPoint(0, 1, 0))};
}

KFace Face(int a, int b, int c) {
  KFace f;
  f.a = a;
  f.b = b;
  f.c = c;
  f.FaceNormal = KVector(0, 0, 1);
  f.VertexNormals[0] = KVector(1, 0, 0);
  f.VertexNormals[1] = KVector(0, 1, 0);
  f.VertexNormals[2] = KVector(0, 0, -1);
  f.uv[0] = KUVCoordinates(0.1f, 0.2f);
  f.uv[1] = KUVCoordinates(0.3f, 0.4f);
  f.uv[2] = KUVCoordinates(0.5f, 0.6f);
  return f;
}

void ExpectTriple(const float* p, float x, float y, float z, const char* what, int index) {
  EXPECT_FLOAT_EQ(p[0], x) << what << " " << index;
  EXPECT_FLOAT_EQ(p[1], y) << what << " " << index;
  EXPECT_FLOAT_EQ(p[2], z) << what << " " << index;
}

}  // namespace

TEST(KSurfaceBufferBuilder, FillKeepsTheCounterClockwiseCornerOrder) {
  KVertexBuffer buffer;
  ASSERT_TRUE(KSurfaceBufferBuilder::BuildFill(buffer, Triangle(), {Face(0, 1, 2)}, false));
  ASSERT_EQ(buffer.TriangleCount, 1);
  ASSERT_NE(buffer.GetPositions(), nullptr);
  const float* p = buffer.GetPositions();
  ExpectTriple(p + 0, 0, 0, 0, "corner", 0);
  ExpectTriple(p + 3, 1, 0, 0, "corner", 1);
  ExpectTriple(p + 6, 0, 1, 0, "corner", 2);
  // The corners turn counter-clockwise seen from the face normal's side.
  const float cross = (p[3] - p[0]) * (p[7] - p[1]) - (p[6] - p[0]) * (p[4] - p[1]);
  EXPECT_GT(cross, 0.0f);
  const float* t = buffer.GetTextureCoordinates();
  ExpectTriple(t + 0, 0.1f, 0.2f, 0, "uv", 0);
  ExpectTriple(t + 3, 0.3f, 0.4f, 0, "uv", 1);
  ExpectTriple(t + 6, 0.5f, 0.6f, 0, "uv", 2);
}

TEST(KSurfaceBufferBuilder, FillTakesVertexNormalsOnlyForSmoothFacesUnderSmoothShading) {
  struct Case {
    bool smoothFace;
    bool smoothShading;
    bool vertexNormals;
  };
  const Case cases[] = {
      {true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
  for (const Case& c : cases) {
    KFace face = Face(0, 1, 2);
    face.ShadingFlags = c.smoothFace ? KFace::SmoothFace : 0;
    KVertexBuffer buffer;
    ASSERT_TRUE(KSurfaceBufferBuilder::BuildFill(buffer, Triangle(), {face}, c.smoothShading));
    const float* n = buffer.GetNormals();
    for (int k = 0; k < 3; ++k) {
      const KVector expected = c.vertexNormals ? face.VertexNormals[k] : face.FaceNormal;
      ExpectTriple(n + 3 * k, expected.x, expected.y, expected.z,
                   c.smoothFace ? "smooth face" : "flat face", c.smoothShading ? 1 : 0);
    }
  }
}

// Corners of one vertex whose normal and texture coordinates are equal
// become one vertex of the fill, drawn by index; whatever is shared, every
// corner read through its index is the corner of the face.
TEST(KSurfaceBufferBuilder, FillSharesOnlyCornersThatAreEqualInEverything) {
  const std::vector<KVertex> quad = {KVertex(KPoint(0, 0, 0)), KVertex(KPoint(1, 0, 0)),
                                     KVertex(KPoint(1, 1, 0)), KVertex(KPoint(0, 1, 0))};
  // A smooth face whose corner normals and texture coordinates are those of
  // their vertex.
  const auto smoothFace = [](int a, int b, int c) {
    KFace f = Face(a, b, c);
    f.ShadingFlags = KFace::SmoothFace;
    const int corners[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
      f.VertexNormals[k] = KVector(static_cast<float>(corners[k]), 1, 0);
      f.uv[k] = KUVCoordinates(static_cast<float>(corners[k]) * 0.25f, 0.5f);
    }
    return f;
  };
  KFace seam = smoothFace(0, 2, 3);
  seam.uv[1] = KUVCoordinates(0.9f, 0.9f);  // vertex 2 on a texture seam
  KFace tilted = smoothFace(0, 2, 3);
  tilted.FaceNormal = KVector(0, 1, 0);
  // A fan about vertex 0 whose centre corners all differ, then one equal to
  // the first again, past the newest few that are compared.
  std::vector<KFace> fan;
  for (int i = 0; i < 12; ++i) {
    KFace f = smoothFace(0, 1, 2);
    f.VertexNormals[0] = KVector(0, 0, static_cast<float>(i + 1));
    fan.push_back(f);
  }
  fan.push_back(fan.front());
  struct Case {
    const char* name;
    std::vector<KFace> faces;
    bool smooth;
    int vertices;  // -1: whole triangles, drawn without indices
    bool textureCoordinates = true;
  };
  const Case cases[] = {
      {"smooth quad", {smoothFace(0, 1, 2), smoothFace(0, 2, 3)}, true, 4},
      {"texture seam", {smoothFace(0, 1, 2), seam}, true, 5},
      // Without texture coordinates the seam is no seam.
      {"texture seam, no texture coordinates", {smoothFace(0, 1, 2), seam}, true, 4, false},
      {"flat, one plane", {smoothFace(0, 1, 2), smoothFace(0, 2, 3)}, false, 4},
      {"flat, two planes", {smoothFace(0, 1, 2), tilted}, false, -1},
      {"damaged indices", {smoothFace(0, 9, -4), smoothFace(0, 9, -4)}, true, 5},
      {"fan", fan, true, 0},
  };
  for (const Case& c : cases) {
    KVertexBuffer buffer;
    ASSERT_TRUE(
        KSurfaceBufferBuilder::BuildFill(buffer, quad, c.faces, c.smooth, c.textureCoordinates))
        << c.name;
    if (!c.textureCoordinates) {
      EXPECT_EQ(buffer.GetFlags() & KVertexBuffer::TextureCoordinates, 0) << c.name;
      EXPECT_EQ(buffer.GetTextureCoordinates(), nullptr) << c.name;
    }
    ASSERT_EQ(buffer.TriangleCount, static_cast<int>(c.faces.size())) << c.name;
    if (c.vertices > 0) {
      EXPECT_EQ(buffer.VertexCount, c.vertices) << c.name;
    } else if (c.vertices < 0) {
      EXPECT_FALSE(buffer.IsIndexed()) << c.name;
      EXPECT_EQ(buffer.GetIndices(), nullptr) << c.name;
    }
    const int written = buffer.IsIndexed() ? buffer.VertexCount : 3 * buffer.TriangleCount;
    for (std::size_t t = 0; t < c.faces.size(); ++t) {
      const KFace& face = c.faces[t];
      const int corners[3] = {face.a, face.b, face.c};
      for (int k = 0; k < 3; ++k) {
        const int slot = buffer.IsIndexed() ? static_cast<int>(buffer.GetIndices()[3 * t + k])
                                            : static_cast<int>(3 * t) + k;
        ASSERT_LT(slot, written) << c.name;
        const KPoint p = corners[k] >= 0 && corners[k] < 4
                             ? quad[static_cast<std::size_t>(corners[k])].Position
                             : KPoint();
        const KVector n = c.smooth ? face.VertexNormals[k] : face.FaceNormal;
        const int corner = static_cast<int>(3 * t) + k;
        ExpectTriple(buffer.GetPositions() + 3 * slot, p.x, p.y, p.z, c.name, corner);
        ExpectTriple(buffer.GetNormals() + 3 * slot, n.x, n.y, n.z, c.name, corner);
        if (c.textureCoordinates) {
          ExpectTriple(buffer.GetTextureCoordinates() + 3 * slot, face.uv[k].u, face.uv[k].v, 0,
                       c.name, corner);
        }
      }
    }
  }
}

TEST(KSurfaceBufferBuilder, LinesMakeTwoTrianglesPerVisibleEdge) {
  struct Case {
    unsigned char flags[3];
    int triangles;
  };
  const Case cases[] = {
      {{0, 0, 0}, 0}, {{1, 0, 0}, 2}, {{0, 1, 1}, 4}, {{1, 1, 1}, 6}, {{7, 0, 255}, 4}};
  for (const Case& c : cases) {
    KFace face = Face(0, 1, 2);
    std::copy(c.flags, c.flags + 3, face.EdgeFlags);
    int draws = 0;
    KVertexBuffer buffer;
    ASSERT_TRUE(KSurfaceBufferBuilder::BuildLines(buffer, Triangle(), {face, face},
                                                  [&] { return ++draws; }));
    EXPECT_EQ(buffer.TriangleCount, 2 * c.triangles);
    EXPECT_EQ(buffer.GetUnits(), 3);
    EXPECT_EQ(draws, c.triangles * 2);  // two frequencies a visible edge
  }
}

TEST(KSurfaceBufferBuilder, LineStripCarriesOtherEndThirdCornerSideEndAndShake) {
  KFace face = Face(0, 1, 2);
  face.EdgeFlags[1] = 1;  // b-c only: P = b, Q = c, R = a
  std::vector<int> draws = {23, 47};
  std::size_t next = 0;
  KVertexBuffer buffer;
  ASSERT_TRUE(
      KSurfaceBufferBuilder::BuildLines(buffer, Triangle(), {face}, [&] { return draws[next++]; }));
  ASSERT_EQ(buffer.TriangleCount, 2);
  const float P[3] = {1, 0, 0}, Q[3] = {0, 1, 0}, R[3] = {0, 0, 0};
  const float f = 3, g = 7 + 5;
  struct Row {
    bool atQ;
    float side;
  };
  const Row rows[6] = {{false, -0.5f}, {true, 0.5f},  {false, 0.5f},
                       {true, 0.5f},   {false, 0.5f}, {true, -0.5f}};
  for (int v = 0; v < 6; ++v) {
    const float* pos = buffer.GetPositions() + 3 * v;
    const float* units = buffer.GetTextureCoordinates() + 9 * v;
    const float* self = rows[v].atQ ? Q : P;
    const float* other = rows[v].atQ ? P : Q;
    ExpectTriple(pos, self[0], self[1], self[2], "position", v);
    ExpectTriple(units, other[0], other[1], other[2], "other end", v);
    ExpectTriple(units + 3, R[0], R[1], R[2], "third corner", v);
    ExpectTriple(units + 6, rows[v].side, rows[v].atQ ? 1.0f : 0.0f, rows[v].atQ ? g : f, "side",
                 v);
  }
}

TEST(KSurfaceBufferBuilder, OutlineCoversEveryEdgeOfEveryFaceWithoutShaking) {
  KFace face = Face(0, 1, 2);  // no visible edges
  KVertexBuffer buffer;
  ASSERT_TRUE(KSurfaceBufferBuilder::BuildOutline(buffer, Triangle(), {face, face, face}));
  ASSERT_EQ(buffer.TriangleCount, 18);
  const float* units = buffer.GetTextureCoordinates();
  for (int v = 0; v < 18 * 3; ++v) {
    EXPECT_FLOAT_EQ(units[9 * v + 8], 0.0f) << v;
  }
  // The second strip of a face is the edge b-c with the third corner a.
  ExpectTriple(buffer.GetPositions() + 18, 1, 0, 0, "b", 0);
  ExpectTriple(units + 9 * 6 + 3, 0, 0, 0, "a", 0);
}

TEST(KSurfaceBufferBuilder, PointsAreTwoTrianglesPerResourceVertex) {
  KVertexBuffer buffer;
  ASSERT_TRUE(KSurfaceBufferBuilder::BuildPoints(buffer, Triangle()));
  ASSERT_EQ(buffer.TriangleCount, 6);
  const float offsets[6][2] = {{0.5f, 0.5f}, {-0.5f, 0.5f},  {-0.5f, -0.5f},
                               {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}};
  for (int v = 0; v < 18; ++v) {
    const KPoint at = Triangle()[static_cast<std::size_t>(v / 6)].Position;
    ExpectTriple(buffer.GetPositions() + 3 * v, at.x, at.y, at.z, "position", v);
    ExpectTriple(buffer.GetTextureCoordinates() + 3 * v, offsets[v % 6][0], offsets[v % 6][1], 0,
                 "offset", v);
  }
}

TEST(KSurfaceBufferBuilder, EmptySurfacesAndDamagedIndicesBuildSafely) {
  KVertexBuffer buffer;
  ASSERT_TRUE(KSurfaceBufferBuilder::BuildFill(buffer, Triangle(), {}, true));
  EXPECT_EQ(buffer.TriangleCount, 0);
  ASSERT_TRUE(KSurfaceBufferBuilder::BuildPoints(buffer, {}));
  EXPECT_EQ(buffer.TriangleCount, 0);
  // An index outside the vertex array reads as the origin.
  KFace face = Face(0, 9, -4);
  face.EdgeFlags[0] = 1;
  ASSERT_TRUE(KSurfaceBufferBuilder::BuildFill(buffer, Triangle(), {face}, false));
  ExpectTriple(buffer.GetPositions() + 3, 0, 0, 0, "outside", 1);
  ExpectTriple(buffer.GetPositions() + 6, 0, 0, 0, "outside", 2);
  ASSERT_TRUE(KSurfaceBufferBuilder::BuildLines(buffer, Triangle(), {face}, [] { return 0; }));
  EXPECT_EQ(buffer.TriangleCount, 2);
}

// Scratch arrays go back to the run's pool and serve later builds of other
// buffers: a later build never gets an array too small for it (the
// sanitizers would see the overrun) and writes its own content; the pool
// keeps within its bound however many buffers come and go.
TEST(KSurfaceBufferBuilder, LaterBuildsReuseScratchArraysOfTheRightSize) {
  KVertexBuffer::ReleasePool();
  std::vector<KVertex> grid;
  for (int i = 0; i < 300; ++i) {
    grid.emplace_back(KPoint(static_cast<float>(i), 1.0f, 2.0f));
  }
  std::vector<KFace> faces;
  for (int i = 0; i + 2 < 300; ++i) {
    faces.push_back(Face(i, i + 1, i + 2));
  }
  const std::size_t sizes[] = {faces.size(), 3, faces.size() / 2, 1, faces.size()};
  for (std::size_t n : sizes) {
    const std::vector<KFace> some(faces.begin(), faces.begin() + static_cast<std::ptrdiff_t>(n));
    KVertexBuffer buffer;
    ASSERT_TRUE(KSurfaceBufferBuilder::BuildOutline(buffer, grid, some));
    ASSERT_EQ(buffer.TriangleCount, static_cast<int>(n * 6));
    // The last corner written: the second end of the last face's edge c-a.
    const float* last = buffer.GetPositions() + (n * 6 * 9 - 3);
    ExpectTriple(last, static_cast<float>(n - 1), 1, 2, "last corner", static_cast<int>(n));
  }
  EXPECT_GT(KVertexBuffer::GetPooledArrays(), 0u);
  EXPECT_LE(KVertexBuffer::GetPooledArrays(), 10u);
  // A builder holding its arrays keeps them out of the pool.
  KVertexBuffer held;
  ASSERT_TRUE(KSurfaceBufferBuilder::BuildPoints(held, grid));
  const std::size_t pooled = KVertexBuffer::GetPooledBytes();
  held.FreeClientArrays();
  EXPECT_GT(KVertexBuffer::GetPooledBytes(), pooled);
  KVertexBuffer::ReleasePool();
  EXPECT_EQ(KVertexBuffer::GetPooledBytes(), 0u);
}
