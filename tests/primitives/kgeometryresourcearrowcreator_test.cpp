/*
 * Builds arrows through their creator and checks the mesh by vertex number, face count and edge
 * flags. The checks rest on a fixed vertex order: six head vertices, then rings of four along the
 * shaft, so ring i starts at 6 + 4 * i and ring 0 lies at the head. A shape is set either by a
 * setter that rebuilds or by Build, which puts in a whole block of parameters and calls Create
 * itself.
 */
#include "primitives/kgeometryresourcearrowcreator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "creatortestsupport.h"
#include "support/meshcheck.h"

namespace {

KGeometryResourceArrowCreator* Arrow(KGeometryResource* resource) {
  return dynamic_cast<KGeometryResourceArrowCreator*>(resource->Creator.get());
}

// The block is copied so that the caller's p stays as it was, whatever the exchange leaves in its
// argument. A failed ASSERT returns from this helper alone; the calling test goes on.
void Build(KGeometryResource* resource, const KGeometryResourceArrowCreatorParameters& p) {
  KGeometryResourceArrowCreatorParameters copy = p;
  Arrow(resource)->ExchangeParameters(copy);
  ASSERT_TRUE(Arrow(resource)->Create());
}

TEST(KGeometryResourceArrowCreator, DefaultArrow) {
  CreatorWorld world;
  KGeometryResource* arrow = world.Make(CreatorTypeArrow);
  ASSERT_NE(Arrow(arrow), nullptr);
  ASSERT_EQ(VertexCount(*arrow), 50);
  ASSERT_EQ(FaceCount(*arrow), 96);
  EXPECT_TRUE(MeshCheck::IsSoundClosedMesh(*arrow));
  const KPoint& tip = arrow->Vertices[0].Position;
  EXPECT_EQ(std::make_tuple(tip.x, tip.y, tip.z), std::make_tuple(-0.6f, 0.0f, -0.1f));
  EXPECT_EQ(arrow->Vertices[1].Position.z, 0.1f);
  for (int i = 1; i <= 10; ++i)
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(arrow->Vertices[static_cast<size_t>(6 + 4 * i + k)].Position.x, 0.4 * i, 1e-6);
  EXPECT_EQ(Arrow(arrow)->GetBendRadius(), 0.0f);
  // Only the side walls of the shaft are smooth.
  int smooth = 0;
  // A segment adds eight triangles and four of them count as smooth, hence 40 and not 80 for ten
  // segments. The sum is a count only while the flag is 0 or 1.
  for (const KFace& face : arrow->Surfaces[0]->Faces) smooth += face.ShadingFlags;
  EXPECT_EQ(smooth, 4 * 10);
}

TEST(KGeometryResourceArrowCreator, StraightAndBentArrowsAreClosedOutwardMeshes) {
  for (int segments : {1, 2, 10, 100}) {
    for (int alfa : {0, 30, 90, -90, 200, -359, 360}) {
      SCOPED_TRACE(::testing::Message() << "segments " << segments << " alfa " << alfa);
      CreatorWorld world;
      KGeometryResource* arrow = world.Make(CreatorTypeArrow);
      KGeometryResourceArrowCreatorParameters p;
      p.Segments = segments;
      p.Alfa = alfa;
      Build(arrow, p);
      // Six head vertices plus segments + 1 rings of four: two segments give 6 + 12 = 18 vertices
      // and 32 faces.
      EXPECT_EQ(VertexCount(*arrow), 4 * segments + 10);
      EXPECT_EQ(FaceCount(*arrow), 8 * segments + 16);
      EXPECT_TRUE(MeshCheck::IsSoundClosedMesh(*arrow));
    }
  }
}

TEST(KGeometryResourceArrowCreator, BentShaftTurnsAboutItsBendCentre) {
  CreatorWorld world;
  KGeometryResource* arrow = world.Make(CreatorTypeArrow);
  Arrow(arrow)->SetAlfa(90, true);
  const float radius = Arrow(arrow)->GetBendRadius();
  EXPECT_NEAR(radius, 4 * 180 / (90 * M_PI), 1e-5);
  // The last ring lies a quarter turn on, its end facing -y.
  const auto& v = arrow->Vertices;
  EXPECT_NEAR(v[46].Position.x, radius + 0.1, 1e-5);
  EXPECT_NEAR(v[48].Position.x, radius - 0.1, 1e-5);
  for (size_t k = 46; k < 50; ++k) EXPECT_NEAR(v[k].Position.y, -radius, 1e-5);
  // The centre line keeps its length: every ring centre is radius from the
  // bend centre (0, -radius).
  for (size_t k = 10; k < 50; k += 4) {
    // Corners k and k + 2 lie across the width from each other, so their mean is the ring's centre
    // in the plane of the bend.
    const double cx = (v[k].Position.x + v[k + 2].Position.x) / 2;
    const double cy = (v[k].Position.y + v[k + 2].Position.y) / 2;
    EXPECT_NEAR(std::hypot(cx, cy + radius), radius, 1e-5);
  }

  KGeometryResource* mirrored = world.Make(CreatorTypeArrow);
  Arrow(mirrored)->SetAlfa(-90, true);
  EXPECT_NEAR(Arrow(mirrored)->GetBendRadius(), -radius, 1e-6);
  for (size_t k = 10; k < 50; ++k) {
    // The ring's +width/2 and -width/2 sides swap over with the mirror.
    const size_t partner = (k - 10) % 4 < 2 ? k + 2 : k - 2;
    EXPECT_NEAR(mirrored->Vertices[k].Position.x, v[partner].Position.x, 1e-5);
    EXPECT_NEAR(mirrored->Vertices[k].Position.y, -v[partner].Position.y, 1e-5);
  }
}

TEST(KGeometryResourceArrowCreator, BendRadiusIsThatOfTheBuiltShaftForALoadedBlock) {
  CreatorWorld world;
  KGeometryResource* arrow = world.Make(CreatorTypeArrow);
  KGeometryResourceArrowCreatorParameters p;
  // The block keeps these values as given, while the radius comes from what the build uses in
  // their place: 360 degrees and a length of 0.001.
  p.Alfa = 1000;
  p.Length = -2.0f;
  Build(arrow, p);
  EXPECT_EQ(Arrow(arrow)->GetParameters().Alfa, 1000);
  EXPECT_NEAR(Arrow(arrow)->GetBendRadius(), 0.001 * 180 / (360 * M_PI), 1e-9);
}

TEST(KGeometryResourceArrowCreator, LinesDrawTheLongEdgesAndTheEndButNoRingsBetween) {
  for (int segments : {1, 3, 10}) {
    SCOPED_TRACE(::testing::Message() << "segments " << segments);
    CreatorWorld world;
    KGeometryResource* arrow = world.Make(CreatorTypeArrow);
    Arrow(arrow)->SetSegments(segments, true);
    // Head vertices 0 to 5 map to -1; vertex 10 maps to ring 1.
    const auto ringOf = [](int vertex) { return vertex < 6 ? -1 : (vertex - 6) / 4; };
    std::vector<int> within(static_cast<size_t>(segments) + 1, 0);
    std::vector<int> along(static_cast<size_t>(segments) + 1, 0);
    for (const auto& [u, v] : GetFlaggedEdges(*arrow).edges) {
      const int a = ringOf(u);
      const int b = ringOf(v);
      if (a < 0 || b < 0) continue;  // the head
      if (a == b) {
        ++within[static_cast<size_t>(a)];
      } else {
        ASSERT_EQ(b, a + 1);
        // Pairs come sorted, so v is the later vertex, and the same corner of the next ring is 4
        // further on; 10-15 would be a diagonal.
        EXPECT_EQ(v - u, 4) << "a diagonal is drawn: " << u << "-" << v;
        ++along[static_cast<size_t>(b)];
      }
    }
    for (int i = 1; i <= segments; ++i) {
      EXPECT_EQ(within[static_cast<size_t>(i)], i == segments ? 4 : 0) << "ring " << i;
      EXPECT_EQ(along[static_cast<size_t>(i)], 4) << "ring " << i;
    }
  }
}

}  // namespace
