// The instances' box cache over the real mesh (the cache lies below the
// meshes; its own tests over a stand-in mesh are the instances' tests): a
// box it gives is the mesh's own pass over every vertex, bit for bit,
// whether it carried the untransformed box or asked the mesh.
#include "objects/kboundboxcache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "mesh/kgeometryresource.h"
#include "mesh/kgeometryresourcearray.h"
#include "meshfixtures.h"
#include "scene/kscene.h"

namespace {

constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

bool SameBits(const KBoundBox& a, const KBoundBox& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string Show(const KBoundBox& box) {
  char text[200];
  std::snprintf(text, sizeof text, "(%a %a %a)-(%a %a %a)", box.Min.x, box.Min.y, box.Min.z,
                box.Max.x, box.Max.y, box.Max.z);
  return text;
}

void SetPositions(KGeometryResource& mesh, const std::vector<KPoint>& points) {
  mesh.CreateVertices(static_cast<int>(points.size()));
  for (std::size_t i = 0; i < points.size(); ++i) mesh.Vertices[i].Position = points[i];
}

KMatrix Placed(KPoint move, KPoint scale) {
  KMatrix m;
  m.Translate(move.x, move.y, move.z);
  m.Scale(scale.x, scale.y, scale.z);
  return m;
}

// Whether the cache carried the box or had the mesh pass over its
// vertices, the answer is the mesh's; the table says which it must be.
TEST(KBoundBoxCache, GivesTheMeshsOwnBoxAndPassesOverTheVerticesOnlyWhereItMust) {
  const std::vector<KPoint> cube = CubeCorners();
  const std::vector<KPoint> signedZeros = {{-0.0f, 0.0f, -0.0f}, {0.0f, -0.0f, 0.0f}};
  KMatrix rotated = Placed({1, 2, 3}, {2, 2, 2});
  rotated.RotateZ(30.0f);
  KMatrix perspective = Placed({1, 2, 3}, {1, 1, 1});
  perspective.e[11] = -1.0;
  KMatrix flatW = Placed({1, 2, 3}, {1, 1, 1});
  flatW.e[15] = 0.0;
  KMatrix huge = Placed({0, 0, 0}, {1, 1, 1});
  huge.e[0] = 1e300;
  struct Case {
    const char* what;
    std::vector<KPoint> points;
    KMatrix matrix;
    bool passes;  // over the vertices
  };
  const std::vector<Case> cases = {
      {"moved and scaled", cube, Placed({10, -3.5f, 0.5f}, {0.1f, 3, 7}), false},
      {"mirrored on two axes", cube, Placed({10, 4, 5}, {-2, 1, -0.25f}), false},
      {"the identity over a moved cube", {{1, 2, 3}, {4, 5, 6}, {2, 9, 4}}, KMatrix(), false},
      {"a corner at zero", cube, KMatrix(), true},
      {"signed zeros moved off zero", signedZeros, Placed({1, 1, 1}, {3, 3, 3}), false},
      {"signed zeros left at zero", signedZeros, Placed({0, 1, 1}, {3, 3, 3}), true},
      {"flattened onto a plane", cube, Placed({5, 5, 5}, {0, 1, 1}), false},
      {"flattened onto zero", cube, Placed({0, 5, 5}, {0, 1, 1}), true},
      {"turned", cube, rotated, true},
      {"in perspective", cube, perspective, true},
      {"w of zero", cube, flatW, true},
      {"carried past the floats", cube, huge, true},
      {"a vertex not a number", {{1, 1, 1}, {5, NaN, 2}, {3, 3, 3}}, KMatrix(), true},
      {"a vertex not a number first", {{NaN, 1, 1}, {2, 2, 2}}, KMatrix(), true},
      {"a vertex at infinity", {{1, 1, 1}, {2, 2, Inf}}, Placed({1, 1, 1}, {1, 1, 1}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KGeometryResource mesh(nullptr, nullptr, 1, 0, 0, "", "");
    SetPositions(mesh, c.points);
    KBoundBoxCache cache;
    const KBoundBox box = cache.Get(mesh, c.matrix);
    const KBoundBox direct = mesh.GetBoundBox(c.matrix);
    EXPECT_TRUE(SameBits(box, direct)) << Show(box) << " against " << Show(direct);
    EXPECT_EQ(cache.VertexPasses(), c.passes ? 1u : 0u);
  }
}

// Meshes and placements along the axes drawn at random, over many orders
// of size and both signs: the carried boxes are the vertex passes' bits.
TEST(KBoundBoxCache, CarriedBoxesMatchTheVertexPassesOverRandomPlacements) {
  std::mt19937 random(20261225);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_int_distribution<int> exponent(-20, 20);
  auto any = [&] { return std::ldexp(unit(random), exponent(random)); };
  unsigned carried = 0;
  for (int round = 0; round < 300; ++round) {
    KGeometryResource mesh(nullptr, nullptr, 1, 0, 0, "", "");
    std::vector<KPoint> points(40);
    for (KPoint& p : points) p = KPoint(any(), any(), any());
    SetPositions(mesh, points);
    KBoundBoxCache cache;
    for (int placement = 0; placement < 10; ++placement) {
      KMatrix m = Placed({any(), any(), any()}, {any(), any(), any()});
      if (placement % 3 == 0) m.Multiply(Placed({any(), any(), any()}, {any(), any(), any()}));
      const KBoundBox box = cache.Get(mesh, m);
      const KBoundBox direct = mesh.GetBoundBox(m);
      ASSERT_TRUE(SameBits(box, direct)) << Show(box) << " against " << Show(direct);
    }
    carried += 10 - cache.VertexPasses();
  }
  EXPECT_GT(carried, 2900u) << "hardly a box was carried";
}

// Every way the positions change moves the version on, and the box the
// cache gives then is the new mesh's.
TEST(KBoundBoxCache, AChangedMeshIsBoxedAfresh) {
  KGeometryResource mesh(nullptr, nullptr, 1, 0, 0, "", "");
  const KMatrix m = Placed({1, 2, 3}, {2, 2, 2});
  KBoundBoxCache cache;
  auto expectTheMeshs = [&](const char* after) {
    SCOPED_TRACE(after);
    const KBoundBox box = cache.Get(mesh, m);
    EXPECT_TRUE(SameBits(box, mesh.GetBoundBox(m))) << Show(box);
  };
  FillMesh(mesh, CubeCorners(), {CubeFaces()});
  expectTheMeshs("filled");

  mesh.Vertices[6].Position = KPoint(5, 5, 5);
  mesh.MarkGeometryChanged();
  expectTheMeshs("a vertex moved in place");

  mesh.CreateVertices(9);  // the new vertex at the origin
  expectTheMeshs("a vertex added");

  KGeometryResource copy(nullptr, nullptr, 2, 0, 0, "", "");
  SetPositions(copy, {{-4, -4, -4}, {-3, -1, -2}});
  mesh.CopyGeometryFrom(&copy);
  expectTheMeshs("copied from another mesh");

  SetPositions(mesh, {{7, 7, 7}, {8, 8, 8}, {7, 7, 7}});
  KGeometrySurface* surface = mesh.CreateSurface();
  surface->CreateFaces(1);
  surface->Faces[0].a = 0;
  surface->Faces[0].b = 1;
  surface->Faces[0].c = 2;
  mesh.WeldVertices();
  expectTheMeshs("welded");

  mesh.Clear();
  expectTheMeshs("cleared");
  EXPECT_EQ(cache.Get(mesh, m).Max, KPoint());
}

// An array's box is its elements': it is never carried from its own
// (empty) vertex list.
TEST(KBoundBoxCache, AnArrayIsBoxedThroughItsElements) {
  KScene scene(nullptr);
  auto* array = new KGeometryResourceArray(&scene, nullptr, KScene::FirstResourceId, 0, 0, "", "");
  scene.AddGeometryResource(std::unique_ptr<KGeometryResource>(array));
  auto* letter = new KGeometryResource(&scene, nullptr, KScene::FirstResourceId + 1, 0, 0, "", "");
  SetPositions(*letter, {{1, 1, 1}, {2, 3, 4}});
  scene.AddGeometryResource(std::unique_ptr<KGeometryResource>(letter));
  KGeometryResourceArrayElement element;
  element.ResourceId = letter->Id;
  element.Offset = KVector(10, 0, 0);
  array->Elements.push_back(element);

  KBoundBoxCache cache;
  const KMatrix m = Placed({1, 1, 1}, {2, 2, 2});
  const KBoundBox box = cache.Get(*array, m);
  EXPECT_TRUE(SameBits(box, array->GetBoundBox(m))) << Show(box);
  EXPECT_EQ(box.Max, KPoint(25, 7, 9));
  EXPECT_EQ(cache.VertexPasses(), 1u);
}

}  // namespace
