#include "core/kface.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

KFace Filled(float seed) {
  KFace f;
  f.a = int(seed);
  f.b = int(seed) + 1;
  f.c = int(seed) + 2;
  for (int i = 0; i < 3; ++i) {
    f.uv[i] = KUVCoordinates(seed + i, -seed - i);
    f.EdgeFlags[i] = static_cast<unsigned char>(i == 1 ? 0 : seed);
    f.VertexNormals[i] = KVector(seed, float(i), 0);
  }
  f.ShadingFlags = KFace::SmoothFace;
  f.FaceNormal = KVector(0, 0, seed);
  return f;
}

// A default face assigned over a used one (a surface that is filled again)
// leaves zero indices, coordinates and flags, and the vertex normals it had.
TEST(KFaceTest, AssigningADefaultFaceClearsAllButTheVertexNormals) {
  KFace f = Filled(3);
  f = KFace();
  EXPECT_EQ(f.a, 0);
  EXPECT_EQ(f.b, 0);
  EXPECT_EQ(f.c, 0);
  EXPECT_EQ(f.ShadingFlags, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(f.uv[i].u, 0);
    EXPECT_EQ(f.uv[i].v, 0);
    EXPECT_EQ(f.EdgeFlags[i], 0);
    EXPECT_EQ(f.VertexNormals[i].x, 3) << i;
  }
  EXPECT_FALSE(f.FaceNormal != KVector());
}

TEST(KFaceTest, AssignmentKeepsTheDestinationsVertexNormals) {
  const KFace source = Filled(5);
  KFace dest = Filled(9);
  dest = source;
  EXPECT_EQ(dest.a, 5);
  EXPECT_EQ(dest.b, 6);
  EXPECT_EQ(dest.c, 7);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(dest.uv[i].u, source.uv[i].u);
    EXPECT_EQ(dest.uv[i].v, source.uv[i].v);
    EXPECT_EQ(dest.EdgeFlags[i], source.EdgeFlags[i]);
    EXPECT_EQ(dest.VertexNormals[i].x, 9) << i;  // the destination's
    EXPECT_EQ(dest.VertexNormals[i].y, float(i));
  }
  EXPECT_EQ(dest.ShadingFlags, KFace::SmoothFace);
  EXPECT_EQ(dest.FaceNormal.z, 5);

  // A copy made by construction (e.g. when a vector of faces grows) is
  // whole, normals included.
  std::vector<KFace> faces(1, source);
  faces.resize(100);
  EXPECT_EQ(faces[0].VertexNormals[2].x, 5);
}

}  // namespace
