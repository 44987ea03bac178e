// Clicks on the camera and light symbols: the screen rectangle of the
// projected body box, bounds included, and its nearest depth.

#include <gtest/gtest.h>

#include "core/kmouseinfo.h"
#include "core/kprojectioninfo.h"
#include "manipulatorfixtures.h"
#include "objects/kcamera.h"
#include "objects/klight.h"

namespace {

struct Click {
  float x, y;
  bool hit;
};

TEST(SymbolHitTest, CameraBodyBoxOnly) {
  // A free camera at z = -1 looking down -z: its body spans x +-0.1,
  // y +-0.14 and z -1 to -0.6 in a view that maps the scene unchanged.
  KCamera camera(nullptr, nullptr, "camera", 1, KCamera::TypeFree);
  camera.Parameters.Position = KPoint(0.0f, 0.0f, -1.0f);
  camera.Parameters.Rotation = KRotate(0.0f, 0.0f, 0.0f);
  camera.Parameters.FieldOfView = 45.0f;
  KProjectionInfo view;
  const Click clicks[] = {
      {0.1f, 0.14f, true},                            // on the corner of the rectangle
      {-0.1f, -0.14f, true},                          // the opposite corner
      {0.0f, 0.0f, true},    {0.1001f, 0.0f, false},  // just past the edge
      {0.5f, 0.0f, false},                            // over the field of view, beside the body
      {0.0f, 0.3f, false},                            // over the reels, above the body
  };
  for (const Click& c : clicks) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    float depth = 7.0f;
    EXPECT_EQ(camera.HitTestBody(HoverAt(c.x, c.y), view, depth), c.hit);
    EXPECT_FLOAT_EQ(depth, c.hit ? -1.0f : 7.0f);
  }
}

TEST(SymbolHitTest, LightBoxShrinksWithTheViewScale) {
  KLight point(nullptr, nullptr, "point", 1, KLight::TypePoint);
  point.Parameters.Position = KPoint(0.0f, 0.0f, 0.0f);
  KLight directional(nullptr, nullptr, "sun", 2, KLight::TypeDirectional);
  directional.Parameters.Rotation = KRotate(90.0f, 0.0f, 0.0f);  // +z onto -y
  KProjectionInfo view;
  view.Scale = 2.0f;  // half size: a = 0.025, the tube 0.1 long
  struct Case {
    const KLight* light;
    float x, y;
    bool hit;
    float depth;
  };
  const Case cases[] = {
      {&point, 0.025f, 0.025f, true, -0.025f},    {&point, 0.026f, 0.0f, false, 0.0f},
      {&directional, 0.0f, -0.1f, true, -0.025f}, {&directional, 0.025f, -0.05f, true, -0.025f},
      {&directional, 0.0f, 0.01f, false, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.light->Parameters.Name << " " << c.x << ", " << c.y);
    float depth = 7.0f;
    EXPECT_EQ(c.light->HitTestBody(HoverAt(c.x, c.y), view, depth), c.hit);
    EXPECT_NEAR(depth, c.hit ? c.depth : 7.0f, 1e-6f);
  }
  view.Scale = 1.0f;
  float depth = 0.0f;
  EXPECT_TRUE(point.HitTestBody(HoverAt(0.05f, 0.0f), view, depth));
}

}  // namespace
