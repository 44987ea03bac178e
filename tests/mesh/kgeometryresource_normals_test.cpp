// Vertex normals and welding.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <random>

#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "meshfixtures.h"
#include "support/meshcheck.h"
#include "support/recordingprogress.h"

namespace {

// The normals pass in its plain form: one list of faces per vertex, rebuilt
// for every surface. The resource's pass must give the same bits.
void ReferenceNormals(KGeometryResource& mesh) {
  for (const auto& surface : mesh.Surfaces) {
    const float t =
        static_cast<float>(std::cos(static_cast<double>(surface->SmoothAngle) * 3.1415 / 180.0));
    std::vector<std::list<int>> lists(mesh.Vertices.size());
    auto& faces = surface->Faces;
    for (std::size_t i = 0; i < faces.size(); ++i) {
      KFace& f = faces[i];
      KVector u, v, n;
      u.Set(mesh.Vertices[f.c].Position, mesh.Vertices[f.b].Position);
      v.Set(mesh.Vertices[f.a].Position, mesh.Vertices[f.b].Position);
      n.Cross(u, v);
      n.Normalize();
      f.FaceNormal = n;
      lists[f.a].push_back(static_cast<int>(i));
      lists[f.b].push_back(static_cast<int>(i));
      lists[f.c].push_back(static_cast<int>(i));
    }
    for (std::size_t i = 0; i < faces.size(); ++i) {
      KFace& f = faces[i];
      const int corners[3] = {f.a, f.b, f.c};
      for (int k = 0; k < 3; ++k) {
        // the face itself once, at its first place in the list
        f.VertexNormals[k] = KVector();
        bool own = false;
        for (int j : lists[corners[k]]) {
          if (j == static_cast<int>(i) ? !own : f.FaceNormal.Dot(faces[j].FaceNormal) > t)
            f.VertexNormals[k] += faces[j].FaceNormal;
          own = own || j == static_cast<int>(i);
        }
      }
    }
    for (KFace& f : faces)
      for (KVector& n : f.VertexNormals) n.Normalize();
  }
}

bool SameBits(const KVector& a, const KVector& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A bumpy closed-ish grid of shared vertices over several surfaces that share
// vertices, with a few degenerate faces and faces that repeat a vertex. A
// low bump leaves most vertices smooth at most angles (their corners all
// sum the same faces); a tiny scale makes faces too small for their
// normals to be made of unit length. With one surface, it holds every face.
// Each surface's smooth angle is random unless one is given.
void FillRandomMesh(KGeometryResource& mesh, unsigned seed, int side, float bumps = 0.4f,
                    float scale = 1.0f, int surfaces = 3, int smoothAngle = -1) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> bump(-bumps, bumps);
  std::uniform_int_distribution<int> angle(0, 180);
  mesh.CreateVertices(side * side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      mesh.Vertices[y * side + x].Position =
          KPoint(float(x) * scale, float(y) * scale, bump(random) * scale);
  for (int s = 0; s < surfaces; ++s) {
    KGeometrySurface* surface = mesh.CreateSurface();
    surface->SmoothAngle = angle(random);
    if (smoothAngle >= 0) surface->SmoothAngle = smoothAngle;
    std::vector<KFace> faces;
    for (int y = 0; y + 1 < side; ++y) {
      for (int x = 0; x + 1 < side; ++x) {
        if ((x + y) % surfaces != s) continue;
        const int i = y * side + x;
        KFace f1, f2;
        f1.a = i, f1.b = i + 1, f1.c = i + side + 1;
        f2.a = i, f2.b = i + side + 1, f2.c = i + side;
        faces.push_back(f1);
        faces.push_back(f2);
      }
    }
    KFace repeat;
    repeat.a = repeat.b = 0, repeat.c = 1;
    faces.push_back(repeat);
    surface->Faces = faces;
  }
}

TEST(KGeometryResourceNormals, MatchTheListFormBitForBit) {
  // Small meshes, then one whose surfaces are large enough to be shared
  // out between threads.
  // Rough meshes, where many vertices mix faces within and beyond the
  // angle; smooth ones, where most corners at a vertex sum all its faces
  // (some just within the angle, some just beyond); faces too small for a
  // unit normal; and surfaces large enough to be shared out between threads.
  const struct {
    unsigned seed;
    int side;
    float bumps;
    float scale;
    int surfaces;
    int angle;
  } cases[] = {{1, 13, 0.4f, 1, 3, -1},       {2, 13, 0.4f, 1, 3, -1},   {3, 13, 0.4f, 1, 3, -1},
               {4, 13, 0.4f, 1, 3, -1},       {5, 13, 0.4f, 1, 3, -1},   {6, 13, 0.4f, 1, 3, -1},
               {8, 40, 0.4f, 1, 1, 30},       {9, 40, 0.05f, 1, 1, 5},   {10, 40, 0.1f, 1, 1, 30},
               {13, 40, 0.02f, 1, 1, 2},      {14, 40, 0.4f, 1, 1, 100}, {15, 40, 0.05f, 1, 3, 5},
               {11, 13, 0.4f, 1e-20f, 1, 60}, {7, 300, 0.4f, 1, 1, 45},  {12, 300, 0.05f, 1, 1, 5}};
  for (const auto& [seed, side, bumps, scale, surfaces, angle] : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    KGeometryResource fast(nullptr, nullptr, 1, 0, 0, "", "");
    KGeometryResource plain(nullptr, nullptr, 1, 0, 0, "", "");
    FillRandomMesh(fast, seed, side, bumps, scale, surfaces, angle);
    FillRandomMesh(plain, seed, side, bumps, scale, surfaces, angle);
    fast.ComputeNormals();
    ReferenceNormals(plain);
    for (std::size_t s = 0; s < fast.Surfaces.size(); ++s) {
      const auto& a = fast.Surfaces[s]->Faces;
      const auto& b = plain.Surfaces[s]->Faces;
      for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_TRUE(SameBits(a[i].FaceNormal, b[i].FaceNormal)) << s << " " << i;
        for (int k = 0; k < 3; ++k)
          ASSERT_TRUE(SameBits(a[i].VertexNormals[k], b[i].VertexNormals[k]))
              << "seed " << seed << " surface " << s << " face " << i << " corner " << k;
      }
    }
  }
}

KVector Normalized(KVector v) {
  v.Normalize();
  return v;
}

void ExpectNear(const KVector& a, const KVector& b) {
  EXPECT_NEAR(a.x, b.x, 1e-6);
  EXPECT_NEAR(a.y, b.y, 1e-6);
  EXPECT_NEAR(a.z, b.z, 1e-6);
}

TEST(KGeometryResourceNormals, ACancelledPassLeavesEachCornerMadeOrZero) {
  // Cancelled in the face normals, the corners' chains or the smoothing, of
  // surfaces whose passes are shared out between threads (300 x 300
  // vertices in one surface or two) or small enough for one pass (60 x 60):
  // no corner keeps a half-made value.
  const struct {
    int side;
    int surfaces;
  } cases[] = {{300, 1}, {300, 2}, {60, 1}};
  for (const auto& [side, surfaces] : cases) {
    KGeometryResource reference(nullptr, nullptr, 1, 0, 0, "", "");
    FillRandomMesh(reference, 21, side, 0.4f, 1, surfaces, 40);
    ReferenceNormals(reference);
    for (double stopAt : {0.05, 0.2, 0.4, 0.6, 0.75, 0.95}) {
      SCOPED_TRACE(testing::Message()
                   << side << " x " << side << ", " << surfaces << " surfaces, stop at " << stopAt);
      KGeometryResource mesh(nullptr, nullptr, 1, 0, 0, "", "");
      FillRandomMesh(mesh, 21, side, 0.4f, 1, surfaces, 40);
      RecordingProgress cancelling(stopAt);
      {
        KProgress::Scope scope(&cancelling);
        mesh.ComputeNormals();
        EXPECT_TRUE(KProgress::Cancelled());
      }
      for (std::size_t s = 0; s < mesh.Surfaces.size(); ++s) {
        const auto& made = mesh.Surfaces[s]->Faces;
        const auto& right = reference.Surfaces[s]->Faces;
        for (std::size_t i = 0; i < made.size(); ++i)
          for (int k = 0; k < 3; ++k)
            ASSERT_TRUE(SameBits(made[i].VertexNormals[k], right[i].VertexNormals[k]) ||
                        SameBits(made[i].VertexNormals[k], KVector()))
                << "surface " << s << " face " << i << " corner " << k;
      }
    }
  }
}

TEST(KGeometryResourceNormals, CreasesFollowTheSmoothAngle) {
  // Two triangles folded along the edge 1-2 at 90 degrees: the first lies in
  // z = 0 facing +z, the second in x = 1 facing +x.
  const std::vector<KPoint> fold = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 0, -1}};
  struct Case {
    int angle;
    bool smooth;
  } cases[] = {{0, false}, {30, false}, {89, false}, {91, true}, {180, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    KGeometryResource mesh(nullptr, nullptr, 1, 0, 0, "", "");
    FillMesh(mesh, fold, {{{0, 1, 2}, {1, 3, 2}}});
    mesh.Surfaces[0]->SmoothAngle = c.angle;
    mesh.UpdateNormals();
    const KFace& flat = mesh.Surfaces[0]->Faces[0];
    const KFace& wall = mesh.Surfaces[0]->Faces[1];
    ExpectNear(flat.FaceNormal, KVector(0, 0, 1));
    ExpectNear(wall.FaceNormal, KVector(1, 0, 0));
    ExpectNear(flat.VertexNormals[0], KVector(0, 0, 1));  // corner 0 has no neighbour
    const KVector shared = c.smooth ? Normalized(KVector(1, 0, 1)) : KVector(0, 0, 1);
    ExpectNear(flat.VertexNormals[1], shared);
    ExpectNear(flat.VertexNormals[2], shared);
  }
}

TEST(KGeometryResourceNormals, CubeCornersStaySharpAndSurfacesStayApart) {
  KGeometryResource cube(nullptr, nullptr, 1, 0, 0, "", "");
  FillMesh(cube, CubeCorners(), {CubeFaces()});
  cube.UpdateNormals();
  for (const KFace& f : cube.Surfaces[0]->Faces)
    for (const KVector& n : f.VertexNormals) ExpectNear(n, f.FaceNormal);

  // The same fold as above, but each triangle on a surface of its own: even
  // at 180 degrees nothing is shared.
  KGeometryResource split(nullptr, nullptr, 1, 0, 0, "", "");
  FillMesh(split, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 0, -1}}, {{{0, 1, 2}}, {{1, 3, 2}}});
  for (const auto& s : split.Surfaces) s->SmoothAngle = 180;
  split.UpdateNormals();
  for (const KVector& n : split.Surfaces[0]->Faces[0].VertexNormals) ExpectNear(n, {0, 0, 1});
}

TEST(KGeometryResourceNormals, ADegenerateFaceHasZeroNormals) {
  KGeometryResource mesh(nullptr, nullptr, 1, 0, 0, "", "");
  FillMesh(mesh, {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}, {0, 1, 3}}});
  mesh.UpdateNormals();
  const KFace& degenerate = mesh.Surfaces[0]->Faces[0];
  EXPECT_FALSE(degenerate.FaceNormal != KVector());
  for (const KVector& n : degenerate.VertexNormals) EXPECT_FALSE(n != KVector());
  ExpectNear(mesh.Surfaces[0]->Faces[1].VertexNormals[0], KVector(0, 0, 1));
}

TEST(KGeometryResourceNormals, CornersThatSmoothAlikeGetTheSameBits) {
  // A bumpy grid smoothed over every neighbour: each corner at a vertex sums
  // the same faces, so all of them must carry one normal, bit for bit (the
  // buffers then hold the vertex once). At 30 degrees the creases keep some
  // apart, and the corners that smooth over the same faces still agree.
  for (const int angle : {180, 30}) {
    SCOPED_TRACE(angle);
    const int side = 12;
    std::mt19937 random(5);
    std::uniform_real_distribution<float> bump(-0.6f, 0.6f);
    std::vector<KPoint> points;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) points.emplace_back(float(x), float(y), bump(random));
    std::vector<FaceIndices> faces;
    for (int y = 0; y + 1 < side; ++y)
      for (int x = 0; x + 1 < side; ++x) {
        const int i = y * side + x;
        faces.push_back({i, i + 1, i + side + 1});
        faces.push_back({i, i + side + 1, i + side});
      }
    KGeometryResource mesh(nullptr, nullptr, 1, 0, 0, "", "");
    FillMesh(mesh, points, {faces});
    mesh.Surfaces[0]->SmoothAngle = angle;
    mesh.UpdateNormals();
    const auto& f = mesh.Surfaces[0]->Faces;
    const float t = static_cast<float>(std::cos(angle * 3.1415 / 180.0));
    // the faces a corner smooths over: its own and those within the angle of it
    auto smoothsOver = [&](std::size_t i, int v) {
      std::vector<std::size_t> over;
      for (std::size_t j = 0; j < f.size(); ++j)
        if ((f[j].a == v || f[j].b == v || f[j].c == v) &&
            (j == i || f[i].FaceNormal.Dot(f[j].FaceNormal) > t))
          over.push_back(j);
      return over;
    };
    auto corner = [&](std::size_t i, int k) {
      return k == 0 ? f[i].a : (k == 1 ? f[i].b : f[i].c);
    };
    int pairs = 0;
    for (std::size_t i = 0; i < f.size(); ++i)
      for (std::size_t j = i + 1; j < f.size(); ++j)
        for (int k = 0; k < 3; ++k)
          for (int l = 0; l < 3; ++l) {
            const int v = corner(i, k);
            if (corner(j, l) != v || smoothsOver(i, v) != smoothsOver(j, v)) continue;
            ++pairs;
            ASSERT_TRUE(SameBits(f[i].VertexNormals[k], f[j].VertexNormals[l]))
                << "faces " << i << " " << j << " at " << v;
          }
    EXPECT_GT(pairs, 200);
  }
}

// ---------------------------------------------------------------------------

// Welding in its plain form for meshes without near-equal positions: every
// vertex goes to the lowest-numbered vertex of exactly its position.
void ReferenceWeld(KGeometryResource& mesh) {
  const std::size_t n = mesh.Vertices.size();
  std::vector<int> remap(n);
  for (std::size_t i = 0; i < n; ++i) {
    remap[i] = static_cast<int>(i);
    for (std::size_t j = 0; j < i; ++j) {
      if (mesh.Vertices[j].Position == mesh.Vertices[i].Position) {
        remap[i] = static_cast<int>(j);
        break;
      }
    }
  }
  std::vector<char> used(n, 0);
  for (const auto& s : mesh.Surfaces)
    for (KFace& f : s->Faces) {
      f.a = remap[f.a], f.b = remap[f.b], f.c = remap[f.c];
      used[f.a] = used[f.b] = used[f.c] = 1;
    }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (used[i] && remap[i] == static_cast<int>(i)) {
      mesh.Vertices[kept] = mesh.Vertices[i];
      remap[i] = static_cast<int>(kept++);
    }
  mesh.Vertices.resize(kept);
  for (const auto& s : mesh.Surfaces)
    for (KFace& f : s->Faces) f.a = remap[f.a], f.b = remap[f.b], f.c = remap[f.c];
  ReferenceNormals(mesh);
}

// Splits every face of a mesh onto vertices of its own, in shuffled order, as
// a model file often stores it; some vertices are left unused.
void Unweld(KGeometryResource& mesh, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<KVertex> vertices;
  for (const auto& s : mesh.Surfaces)
    for (KFace& f : s->Faces)
      for (int* index : {&f.a, &f.b, &f.c}) {
        vertices.push_back(mesh.Vertices[*index]);
        *index = static_cast<int>(vertices.size() - 1);
      }
  for (int i = 0; i < 5; ++i) vertices.push_back(KVertex(KPoint(100.0f + i, 0, 0)));
  std::vector<int> order(vertices.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::shuffle(order.begin(), order.end(), random);
  std::vector<int> where(order.size());
  mesh.Vertices.resize(vertices.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    mesh.Vertices[i] = vertices[order[i]];
    where[order[i]] = static_cast<int>(i);
  }
  for (const auto& s : mesh.Surfaces)
    for (KFace& f : s->Faces) f.a = where[f.a], f.b = where[f.b], f.c = where[f.c];
}

TEST(KGeometryResourceWeld, MatchesThePlainFormExactly) {
  for (unsigned seed = 1; seed <= 4; ++seed) {
    KGeometryResource fast(nullptr, nullptr, 1, 0, 0, "", "");
    KGeometryResource plain(nullptr, nullptr, 1, 0, 0, "", "");
    for (KGeometryResource* mesh : {&fast, &plain}) {
      FillRandomMesh(*mesh, seed, 9);
      Unweld(*mesh, seed);
    }
    fast.WeldVertices();
    ReferenceWeld(plain);
    ASSERT_EQ(fast.Vertices.size(), plain.Vertices.size());
    EXPECT_EQ(fast.GetVertexCount(), 9 * 9);
    for (std::size_t i = 0; i < fast.Vertices.size(); ++i)
      ASSERT_EQ(std::memcmp(&fast.Vertices[i], &plain.Vertices[i], sizeof(KVertex)), 0) << i;
    for (std::size_t s = 0; s < fast.Surfaces.size(); ++s)
      for (std::size_t i = 0; i < fast.Surfaces[s]->Faces.size(); ++i) {
        const KFace& a = fast.Surfaces[s]->Faces[i];
        const KFace& b = plain.Surfaces[s]->Faces[i];
        ASSERT_EQ(std::tie(a.a, a.b, a.c), std::tie(b.a, b.b, b.c));
        for (int k = 0; k < 3; ++k) ASSERT_TRUE(SameBits(a.VertexNormals[k], b.VertexNormals[k]));
      }
    EXPECT_TRUE(MeshCheck::IndicesInRange(fast));
  }
}

TEST(KGeometryResourceWeld, CasesFromModelFiles) {
  struct Case {
    const char* what;
    std::vector<KPoint> points;
    std::vector<std::vector<FaceIndices>> surfaces;
    std::vector<KPoint> expected;
    std::vector<std::vector<FaceIndices>> expectedFaces;
  } cases[] = {
      {"one triangle keeps its vertices",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
       {{{0, 1, 2}}},
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
       {{{0, 1, 2}}}},
      {"a shared edge repeated by two triangles",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
       {{{0, 1, 2}, {3, 4, 5}}},
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
       {{{0, 1, 2}, {1, 3, 2}}}},
      {"an unused vertex is dropped",
       {{0, 0, 0}, {5, 5, 5}, {1, 0, 0}, {0, 1, 0}},
       {{{0, 2, 3}}},
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
       {{{0, 1, 2}}}},
      {"a difference far below the tolerance merges",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1e-20f}, {0, 1, 0}, {-1, 0, 0}},
       {{{0, 1, 2}, {3, 4, 5}}},
       // The run starts with the larger z, which represents both.
       {{1, 0, 0}, {0, 1, 0}, {0, 0, 1e-20f}, {-1, 0, 0}},
       {{{2, 0, 1}, {2, 1, 3}}}},
      {"a difference of 1e-6 does not",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1e-6f}, {0, 1, 0}, {-1, 0, 0}},
       {{{0, 1, 2}, {3, 4, 5}}},
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1e-6f}, {-1, 0, 0}},
       {{{0, 1, 2}, {3, 2, 4}}}},
      {"two surfaces end on the same vertices",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}},
       {{{0, 1, 2}}, {{3, 4, 5}}},
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
       {{{0, 1, 2}}, {{1, 0, 2}}}},
      {"NaN positions stay apart",
       {{NAN, 0, 0}, {1, 0, 0}, {0, 1, 0}, {NAN, 0, 0}, {1, 0, 0}, {0, 1, 0}},
       {{{0, 1, 2}, {3, 4, 5}}},
       {{NAN, 0, 0}, {1, 0, 0}, {0, 1, 0}, {NAN, 0, 0}},
       {{{0, 1, 2}, {3, 1, 2}}}},
      {"no surfaces: every vertex goes", {{0, 0, 0}, {1, 0, 0}}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KGeometryResource mesh(nullptr, nullptr, 1, 0, 0, "", "");
    FillMesh(mesh, c.points, {});
    for (const auto& faces : c.surfaces) FillMesh(mesh, c.points, {faces});
    mesh.WeldVertices();
    ASSERT_EQ(mesh.Vertices.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      const KPoint& p = mesh.Vertices[i].Position;
      const KPoint& q = c.expected[i];
      EXPECT_TRUE((std::isnan(p.x) && std::isnan(q.x)) || p == q) << i;
    }
    ASSERT_EQ(mesh.Surfaces.size(), c.expectedFaces.size());
    for (std::size_t s = 0; s < c.expectedFaces.size(); ++s) {
      ASSERT_EQ(mesh.Surfaces[s]->Faces.size(), c.expectedFaces[s].size());
      for (std::size_t i = 0; i < c.expectedFaces[s].size(); ++i) {
        const KFace& f = mesh.Surfaces[s]->Faces[i];
        const FaceIndices& e = c.expectedFaces[s][i];
        EXPECT_EQ(std::tie(f.a, f.b, f.c), std::tie(e.a, e.b, e.c)) << s << " " << i;
      }
    }
  }
}

TEST(KGeometryResourceWeld, FewerThanTwoVerticesChangeNothing) {
  KGeometryResource mesh(nullptr, nullptr, 1, 0, 0, "", "");
  FillMesh(mesh, {{1, 2, 3}}, {{{0, 0, 0}}});
  mesh.Surfaces[0]->Faces[0].FaceNormal = KVector(9, 9, 9);
  mesh.WeldVertices();
  EXPECT_EQ(mesh.GetVertexCount(), 1);
  EXPECT_FALSE(mesh.Surfaces[0]->Faces[0].FaceNormal != KVector(9, 9, 9))
      << "the normals are not recomputed";
}

TEST(KGeometryResourceWeld, AnUnweldedCubeBecomesASoundClosedMesh) {
  KGeometryResource cube(nullptr, nullptr, 1, 0, 0, "", "");
  FillMesh(cube, CubeCorners(), {CubeFaces()});
  Unweld(cube, 3);
  EXPECT_FALSE(MeshCheck::IsClosed(cube));
  cube.WeldVertices();
  EXPECT_EQ(cube.GetVertexCount(), 8);
  EXPECT_TRUE(MeshCheck::IsSoundClosedMesh(cube));
}

}  // namespace
