// The camera and light symbols as OpenGL receives them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/kprojectioninfo.h"
#include "feedback.h"
#include "objects/kcamera.h"
#include "objects/klight.h"
#include "support/glharness.h"

namespace {

// A camera at the origin looking down -z: its own frame is the scene's.
std::unique_ptr<KCamera> CameraAtOrigin(int type, float fieldOfView) {
  // With no offset and no rotation, coordinates expected from the symbol can be written straight
  // as scene values; the target sits 2 units ahead, at z = -2.
  auto camera = std::make_unique<KCamera>(nullptr, nullptr, "camera", 1, type);
  camera->Parameters.Position = KPoint();
  camera->Parameters.Rotation = KRotate();
  camera->Parameters.Target = KPoint(0.0f, 0.0f, -2.0f);
  camera->Parameters.FieldOfView = fieldOfView;
  return camera;
}

// Only the matrix stack depth is compared with the earlier snapshot. Lighting, line width and
// shade model are held against fixed values, so a caller must start with lighting on, width 1 and
// smooth shading.
void ExpectLeftAsFound(const GLStateAfterDrawing& before) {
  const GLStateAfterDrawing after = GLStateAfterDrawing::Now();
  EXPECT_EQ(after.modelviewDepth, before.modelviewDepth);
  EXPECT_TRUE(after.lighting);
  EXPECT_EQ(after.lineWidth, 1.0f);
  EXPECT_EQ(after.shadeModel, GL_SMOOTH);
}

TEST(SymbolDrawing, OnlyTargetedCamerasMarkTheirTarget) {
  OMBRISK_NEED_GL(gl, 64, 64);
  struct Case {
    int type;
    int lines;
    int triangles;
  };
  // 176 lines of the body, lens, field of view and reels and 16 triangles of
  // its sides; a target adds the sight line, 12 cube edges and 12 faces.
  const Case cases[] = {{KCamera::TypeFree, 176, 16},
                        {KCamera::TypeTarget, 189, 28},
                        {KCamera::TypePhotoTarget, 189, 28},
                        {KCamera::TypePresentation, 189, 28}};
  KProjectionInfo projection;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto camera = CameraAtOrigin(c.type, 45.0f);
    // Taken before the capture, so that a push left without its pop shows up as a different depth.
    const GLStateAfterDrawing before = GLStateAfterDrawing::Now();
    const Feedback drawn = Feedback::Of([&] { camera->Draw(false, projection); });
    ExpectLeftAsFound(before);
    EXPECT_EQ(drawn.Count(FeedbackPrimitive::Line), c.lines);
    EXPECT_EQ(drawn.Count(FeedbackPrimitive::Polygon), c.triangles);
    // A free camera has no sight line, so its first line would be some other part of the symbol.
    if (c.type == KCamera::TypeFree) continue;
    // The sight line runs to the far face of the cube around the target.
    const FeedbackPrimitive sight = drawn.Of(FeedbackPrimitive::Line).front();
    // The target is at z = -2 and the cube reaches 0.04 to either side of it, so the far face lies
    // at -2.04 and the near one at -1.96.
    EXPECT_NEAR(sight.vertices[1].p.z, -2.04f, 1e-3f);
    // The cube's faces are the triangles without a faded vertex.
    int faces = 0;
    // Both start outside the expected range, on the wrong side, so they fail below unless real
    // vertices move them. Nearest means the largest z, as the view runs down -z.
    float nearest = -10.0f, farthest = 0.0f;
    for (const auto& face : drawn.Of(FeedbackPrimitive::Polygon)) {
      // One faded vertex is enough to drop a triangle: of the 28 drawn, the 16 sides of the body
      // go and 12 remain.
      if (std::any_of(face.vertices.begin(), face.vertices.end(),
                      [](const FeedbackVertex& v) { return v.a < 0.2f; }))
        continue;
      ++faces;
      for (const auto& v : face.vertices) {
        nearest = std::max(nearest, v.p.z);
        farthest = std::min(farthest, v.p.z);
      }
    }
    EXPECT_EQ(faces, 12);
    EXPECT_NEAR(nearest, -1.96f, 1e-3f);
    EXPECT_NEAR(farthest, -2.04f, 1e-3f);
  }
}

TEST(SymbolDrawing, FieldOfViewSetsTheFarRectangle) {
  OMBRISK_NEED_GL(gl, 64, 64);
  KProjectionInfo projection;
  struct Case {
    float fieldOfView;
    float width, height, depth;
  };
  // The edges keep their length of 0.8 as the angle opens, so the depth shrinks: 0.8 * cos(15°) =
  // 0.7727 for 30 degrees. At 0 degrees the rectangle closes to a point at the full 0.8. The sides
  // stand at 3 to 2.
  const Case cases[] = {{0.0f, 0.0f, 0.0f, 0.8f}, {30.0f, 1.242f, 0.828f, 0.7727f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fieldOfView);
    auto camera = CameraAtOrigin(KCamera::TypeFree, c.fieldOfView);
    const Feedback drawn = Feedback::Of([&] { camera->Draw(false, projection); });
    // The first four lines run from the lens corners to the far corners.
    const auto lines = drawn.Of(FeedbackPrimitive::Line);
    // Stops the test here if lines are missing, since the loop indexes the first four.
    ASSERT_GE(lines.size(), 4u);
    // Starting below zero makes the closed rectangle prove itself: its corners must really bring
    // the maximum up to 0.
    float right = -1.0f, top = -1.0f;
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(std::fabs(lines[i].vertices[0].p.x), 0.04f, 1e-3f);
      EXPECT_NEAR(lines[i].vertices[0].p.z, 0.0f, 1e-3f);
      EXPECT_NEAR(lines[i].vertices[1].p.z, -c.depth, 1e-3f);
      right = std::max(right, lines[i].vertices[1].p.x);
      top = std::max(top, lines[i].vertices[1].p.y);
    }
    // The rectangle is centred on the view axis, so its right edge is half the width: 0.621 gives
    // 1.242. Doubling also doubles the error, hence the wider tolerance.
    EXPECT_NEAR(2.0f * right, c.width, 2e-3f);
    EXPECT_NEAR(2.0f * top, c.height, 2e-3f);
  }
}

TEST(SymbolDrawing, SelectionColoursTheLinesOnly) {
  OMBRISK_NEED_GL(gl, 64, 64);
  KProjectionInfo projection;
  auto camera = CameraAtOrigin(KCamera::TypeTarget, 45.0f);
  KLight light(nullptr, nullptr, "light", 2, KLight::TypePoint);
  // Pure green differs from the unselected lines in blue and from the selected ones in green (1
  // against 0.89), so a line drawn in the light's own colour fails either way.
  light.Parameters.Color = KColor(0.0f, 1.0f, 0.0f);
  for (const bool selected : {false, true}) {
    SCOPED_TRACE(selected);
    // Both symbols go into one capture, so the loops below check the camera and the light
    // together.
    const Feedback drawn = Feedback::Of([&] {
      camera->Draw(selected, projection);
      light.Draw(selected, projection);
    });
    for (const auto& line : drawn.Of(FeedbackPrimitive::Line)) {
      EXPECT_FLOAT_EQ(line.vertices[0].g, selected ? 0.89f : 1.0f);
      EXPECT_FLOAT_EQ(line.vertices[0].b, selected ? 0.0f : 1.0f);
    }
    for (const auto& face : drawn.Of(FeedbackPrimitive::Polygon)) {
      // Red at 1 would mean that a face had taken the white of the unselected lines.
      EXPECT_NE(face.vertices[0].r, 1.0f);  // blue faces, the green sphere
    }
  }
}

TEST(SymbolDrawing, LightSymbolsShrinkAsTheViewScaleGrows) {
  OMBRISK_NEED_GL(gl, 64, 64);
  struct Case {
    int type;
    int lines;
  };
  // Three circles of 36 segments; the axis, two circles, four sides and two
  // diameters.
  for (const Case& c : {Case{KLight::TypePoint, 108}, Case{KLight::TypeDirectional, 79}}) {
    SCOPED_TRACE(c.type);
    KLight light(nullptr, nullptr, "light", 1, c.type);
    // Away from the origin, so the reach is right only if the symbol is drawn around the light's
    // position.
    light.Parameters.Position = KPoint(1.0f, 0.0f, 0.0f);
    float reach[2] = {0.0f, 0.0f};
    for (int i = 0; i < 2; ++i) {
      KProjectionInfo projection;
      projection.Scale = i == 0 ? 1.0f : 2.0f;
      const GLStateAfterDrawing before = GLStateAfterDrawing::Now();
      const Feedback drawn = Feedback::Of([&] { light.Draw(false, projection); });
      ExpectLeftAsFound(before);
      EXPECT_EQ(drawn.Count(FeedbackPrimitive::Line), c.lines);
      EXPECT_GT(drawn.Count(FeedbackPrimitive::Polygon), 0);
      // Lines and faces both count towards the reach, which is the farthest vertex from the light.
      for (const auto& primitive : drawn.primitives)
        for (const auto& v : primitive.vertices)
          reach[i] = std::max(reach[i], Distance(v.p, light.Parameters.Position));
    }
    const float full = c.type == KLight::TypePoint ? 0.07f : 0.35f;  // circle; cone tip
    EXPECT_NEAR(reach[0], full, 2e-3f);
    // Reach times scale stays constant: at scale 2 the circle's 0.07 becomes 0.035 and the cone
    // tip's 0.35 becomes 0.175.
    EXPECT_NEAR(reach[1], full / 2.0f, 2e-3f);
  }
}

}  // namespace
