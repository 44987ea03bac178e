// Picking a mesh in projected space. The view and the instance matrices are
// the identity, so vertex positions are the projected positions.

#include <gtest/gtest.h>

#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "meshfixtures.h"
#include "objects/kmaterial.h"
#include "scene/kscene.h"

namespace {

// A scene with one material and one mesh, joined by a creator that names the material. The scene
// takes both over through unique_ptr, so the raw pointers here only refer to them and must not be
// deleted.
struct Picking : ::testing::Test {
  Picking() : scene(nullptr) {
    material = new KMaterial(nullptr, &scene, KScene::FirstMaterialId, "m");
    scene.Attach(std::unique_ptr<KMaterial>(material));
    mesh = new KGeometryResource(&scene, nullptr, KScene::FirstResourceId, 0, 0, "", "");
    scene.AddGeometryResource(std::unique_ptr<KGeometryResource>(mesh));
    AttachCreator(*mesh, 13, static_cast<int>(material->Id));
  }

  // One triangle, counter-clockwise on screen unless flipped, at depth z.
  void Triangle(float z, bool clockwise = false, int surface = 0) {
    // Each triangle brings its own three vertices behind those already there, so calls can be
    // stacked without disturbing earlier faces.
    const int base = mesh->GetVertexCount();
    mesh->CreateVertices(base + 3);
    mesh->Vertices[base].Position = KPoint(-0.5f, -0.5f, z);
    mesh->Vertices[base + 1].Position = KPoint(0.5f, -0.5f, z);
    mesh->Vertices[base + 2].Position = KPoint(0.0f, 0.5f, z);
    while (static_cast<int>(mesh->Surfaces.size()) <= surface) mesh->CreateSurface();
    auto& faces = mesh->Surfaces[surface]->Faces;
    KFace f;
    f.a = base;
    // Swapping b and c turns the winding around. It also changes which side edge 0 is, so the edge
    // tests use the unflipped form.
    f.b = clockwise ? base + 2 : base + 1;
    f.c = clockwise ? base + 1 : base + 2;
    faces.push_back(f);
  }

  // The depth goes both in and out: a hit replaces the caller's value, a miss leaves it as it was.
  bool Click(float x, float y, float& depth, bool wireframe = false) {
    KMouseInfo mouse;
    mouse.Position = KPoint(x, y, 0);
    return mesh->HitTest(mouse, projection, KMatrix(), depth, wireframe);
  }

  KScene scene;
  KMaterial* material;
  KGeometryResource* mesh;
  KProjectionInfo projection;
};

TEST_F(Picking, FilledFacesFollowTheirWindingAndTheMaterial) {
  // At y = 0.4 the face reaches only to x = 0.05, so (0.4, 0.4) passes the box and must be turned
  // down by the face test itself.
  struct Case {
    bool clockwise, doubleSided;
    float x, y;
    bool hit;
  } cases[] = {
      {false, false, 0.0f, 0.0f, true},  {true, false, 0.0f, 0.0f, false},
      {true, true, 0.0f, 0.0f, true},    {false, false, 0.0f, -0.5f, true},  // on the border
      {false, false, 0.4f, 0.4f, false},  // inside the box, outside the face
  };
  for (const Case& c : cases) {
    mesh->Clear();
    Triangle(0.25f, c.clockwise);
    material->Parameters.DoubleSided = c.doubleSided;
    float depth = 7.0f;
    EXPECT_EQ(Click(c.x, c.y, depth), c.hit) << c.clockwise << c.doubleSided << c.x << c.y;
    EXPECT_NEAR(depth, c.hit ? 0.25f : 7.0f, 1e-5);
  }
}

TEST_F(Picking, AClickOutsideTheBoxChangesNothing) {
  Triangle(0.0f);
  // HitTest leaves the projected positions in the vertices' normals, so a marker put there shows
  // whether the projection ran.
  mesh->Vertices[0].Normal = KPoint(9, 9, 9);
  float depth = 3.0f;
  EXPECT_FALSE(Click(0.9f, 0.9f, depth));
  EXPECT_EQ(depth, 3.0f);
  EXPECT_EQ(mesh->Vertices[0].Normal, KPoint(9, 9, 9)) << "nothing was projected";
}

TEST_F(Picking, WithoutACreatorNothingIsHitButTheVerticesAreProjected) {
  Triangle(0.5f);
  mesh->Creator.reset();
  float depth = 0.0f;
  EXPECT_FALSE(Click(0.0f, 0.0f, depth));
  // The creator is missed only after the projection, so the normal already holds the vertex's
  // projected position.
  EXPECT_EQ(mesh->Vertices[2].Normal, KPoint(0.0f, 0.5f, 0.5f));
}

TEST_F(Picking, LinesOnlyMeshesAreHitNearTheirVisibleEdges) {
  // The edge a-b runs along y = -0.5.
  struct Case {
    int fillShader;
    bool lines, wireframe;
    unsigned char edgeAB;
    float y;
    bool hit;
  } cases[] = {
      {0, true, false, 1, -0.495f, true},    // within 0.01 of a visible edge
      {0, true, false, 0, -0.495f, false},   // the same distance from a hidden edge
      {0, true, false, 1, 0.0f, false},      // the middle of the face
      {0, false, false, 1, -0.495f, false},  // neither faces nor lines are drawn
      {0, false, true, 0, -0.495f, true},    // the wireframe hits any edge
      {1, false, true, 0, 0.0f, false},      // ... and only edges
  };
  for (const Case& c : cases) {
    mesh->Clear();
    Triangle(0.0f);
    // Flag 0 belongs to the edge a-b, and 1 makes it visible. A click at y = -0.495 lies 0.005
    // inside that edge.
    mesh->Surfaces[0]->Faces[0].EdgeFlags[0] = c.edgeAB;
    // A fill shader of 0 turns the faces off and leaves only the lines to be hit.
    material->Parameters.FillShader = c.fillShader;
    material->Parameters.SurfaceLines = c.lines;
    float depth = 1.0f;
    EXPECT_EQ(Click(0.0f, c.y, depth, c.wireframe), c.hit)
        << c.fillShader << c.lines << c.wireframe << int(c.edgeAB) << c.y;
  }
}

TEST_F(Picking, TheNearestFaceWinsAndFacesAtTheClipPlanesAreIgnored) {
  // Smaller depths are nearer, and those beyond -1 and 1 lie outside the clip planes. So -1.5 does
  // not win although it is the smallest, and -0.3 on the second surface beats 0.2 on the first.
  Triangle(0.2f);
  Triangle(-0.3f, false, 1);
  Triangle(-1.5f, false, 1);
  Triangle(1.5f);
  float depth = -5.0f;  // the caller's value is replaced by the first hit
  EXPECT_TRUE(Click(0.0f, 0.0f, depth));
  EXPECT_NEAR(depth, -0.3f, 1e-5);

  // Faces at the same depth: the first keeps it, later ones never move it.
  mesh->Clear();
  Triangle(0.0f);
  Triangle(0.0f);
  depth = 3.0f;
  EXPECT_TRUE(Click(0.0f, 0.0f, depth));
  EXPECT_EQ(depth, 0.0f);

  // With only clipped faces left, the click misses and the depth stays.
  mesh->Clear();
  Triangle(1.5f);
  Triangle(-1.5f);
  depth = 0.5f;
  EXPECT_FALSE(Click(0.0f, 0.0f, depth));
  EXPECT_EQ(depth, 0.5f);
}

TEST_F(Picking, TheInstanceMatrixAndTheViewProjectionApply) {
  Triangle(0.0f);
  KMatrix instance;
  instance.Translate(2.0f, 0.0f, 0.0f);
  // The view undoes the instance's shift of 2 and adds 0.1 in depth, so the face lies around the
  // origin at depth 0.1. A click at x = 2, where the instance alone would put it, misses.
  projection.ProjectedViewMatrix.Translate(-2.0f, 0.0f, 0.1f);
  KMouseInfo mouse;
  float depth = 0.0f;
  EXPECT_TRUE(mesh->HitTest(mouse, projection, instance, depth, false));
  EXPECT_NEAR(depth, 0.1f, 1e-5);
  mouse.Position = KPoint(2.0f, 0.0f, 0.0f);
  EXPECT_FALSE(mesh->HitTest(mouse, projection, instance, depth, false));
}

TEST(KGeometryResourceTriangleTests, EdgeBandAndDegenerateEdges) {
  const KPoint a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
  // The edge tested is the one between the first two corners, and its band of 0.01 reaches inward
  // only: 0.009 is in, 0.011 is too far, and -0.001 is near but outside the triangle.
  EXPECT_TRUE(KGeometryResource::PointNearEdge(0.5f, 0.009f, a, b, c, false));
  EXPECT_FALSE(KGeometryResource::PointNearEdge(0.5f, 0.011f, a, b, c, false));
  EXPECT_FALSE(KGeometryResource::PointNearEdge(0.5f, -0.001f, a, b, c, false)) << "outside";
  // Passing a twice makes an edge without length, which counts as no edge even for a point right
  // on it.
  EXPECT_FALSE(KGeometryResource::PointNearEdge(0.0f, 0.0f, a, a, c, true)) << "no edge";
  // The corners a, c, b run clockwise, so only the two-sided test accepts the point.
  EXPECT_TRUE(KGeometryResource::PointInTriangleTwoSided(0.2f, 0.2f, a, c, b));
  EXPECT_FALSE(KGeometryResource::PointInTriangle(0.2f, 0.2f, a, c, b));
}

}  // namespace
