// The manipulators drawn into a real context, read back through GL feedback:
// which sets each class draws per edit mode, the highlight of the active
// handles, the constant size on screen, the guide line of a ring drag and
// the GL state left behind.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "history/khistory.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "objects/manipulatorfixtures.h"
#include "objects/spyobjectscene.h"
#include "support/glharness.h"

namespace {

struct HandleVertex {
  float x, y, z;
  float r, g, b, a;
  bool IsWhite(float alpha = 1.0f) const {
    return r > 0.99f && g > 0.99f && b > 0.99f && std::abs(a - alpha) < 0.01f;
  }
};

struct HandleFeedback {
  std::vector<HandleVertex> vertices;
  std::vector<HandleVertex> lineVertices;

  float Extent() const {
    float lo = 1e9f;
    float hi = -1e9f;
    for (const HandleVertex& v : vertices) {
      lo = std::min(lo, v.x);
      hi = std::max(hi, v.x);
    }
    return hi - lo;
  }
  int CountWhite(float alpha = 1.0f) const {
    return static_cast<int>(std::count_if(vertices.begin(), vertices.end(),
                                          [&](const HandleVertex& v) { return v.IsWhite(alpha); }));
  }
};

// Window coordinates of a 2 x 2 viewport over identity matrices: a scene
// point (x, y) lands at (x + 1, y + 1).
constexpr int Viewport = 2;

// The state the scene's draw pass leaves for the manipulator: lighting and
// depth test on, the colour driving the material. With a global ambient of
// 1 and no light the lit colour is the colour given.
void PrepareState() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glViewport(0, 0, Viewport, Viewport);
  glEnable(GL_LIGHTING);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  const GLfloat ambient[] = {1.0f, 1.0f, 1.0f, 1.0f};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glShadeModel(GL_SMOOTH);
  glLineWidth(1.0f);
}

HandleFeedback Capture(const std::function<void()>& draw) {
  std::vector<GLfloat> buffer(4u << 20);
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
  glRenderMode(GL_FEEDBACK);
  draw();
  const GLint count = glRenderMode(GL_RENDER);
  EXPECT_GE(count, 0) << "feedback buffer overflow";
  HandleFeedback out;
  auto vertex = [&](GLint& i) {
    HandleVertex v{buffer[i],     buffer[i + 1], buffer[i + 2], buffer[i + 3],
                   buffer[i + 4], buffer[i + 5], buffer[i + 6]};
    i += 7;
    return v;
  };
  for (GLint i = 0; i < count;) {
    const GLint token = static_cast<GLint>(buffer[i++]);
    if (token == GL_POLYGON_TOKEN) {
      const GLint n = static_cast<GLint>(buffer[i++]);
      for (GLint k = 0; k < n; ++k) out.vertices.push_back(vertex(i));
    } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
      out.lineVertices.push_back(vertex(i));
      out.lineVertices.push_back(vertex(i));
    } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN ||
               token == GL_DRAW_PIXEL_TOKEN || token == GL_COPY_PIXEL_TOKEN) {
      out.vertices.push_back(vertex(i));
    } else if (token == GL_PASS_THROUGH_TOKEN) {
      ++i;
    } else {
      ADD_FAILURE() << "unknown feedback token " << token;
      break;
    }
  }
  return out;
}

class ManipulatorDrawing : public ::testing::Test {
 protected:
  ManipulatorDrawing() {
    scene.autoKey = true;
    auto owned = std::make_unique<KGeometryInstance>(&scene, &history, "box", 1, 7);
    instance = owned.get();
    scene.Attach(std::move(owned));
    auto group = std::make_unique<KGeometryGroup>(&scene, &history, "group", 2, KMatrix());
    this->group = group.get();
    scene.Attach(std::move(group));
    for (KCamera* camera : {&freeCamera, &targetCamera}) camera->Parameters.Position = KPoint();
    targetCamera.Parameters.Target = KPoint(0.5f, 0.5f, 0);
    for (KLight* light : {&pointLight, &sunLight}) {
      light->Parameters.Position = KPoint();
      light->Parameters.Rotation = KRotate();
    }
  }

  KHistory history;
  SpyObjectScene scene;
  KGeometryInstance* instance = nullptr;
  KGeometryGroup* group = nullptr;
  KCamera freeCamera{&scene, &history, "free", 3, KCamera::TypeFree};
  KCamera targetCamera{&scene, &history, "target", 4, KCamera::TypeTarget};
  KLight pointLight{&scene, &history, "point", 5, KLight::TypePoint};
  KLight sunLight{&scene, &history, "sun", 6, KLight::TypeDirectional};
  KProjectionInfo view = OrthoView({}, 4.0f);
};

TEST_F(ManipulatorDrawing, EachClassDrawsItsSetsPerMode) {
  OMBRISK_NEED_GL(gl, 8, 8);
  PrepareState();
  auto count = [&](auto& object, int mode) {
    return Capture([&] { object.DrawManipulator(view, mode); }).vertices.size();
  };
  const std::size_t move = count(*instance, 2);
  const std::size_t scale = count(*instance, 3);
  const std::size_t rings = count(*instance, 4);
  ASSERT_GT(move, 0u);
  ASSERT_GT(scale, 0u);
  ASSERT_GT(rings, 0u);
  EXPECT_EQ(rings % 3, 0u);
  struct Case {
    const char* what;
    std::size_t vertices;
    std::size_t expected;
  } cases[] = {
      {"instance, select", count(*instance, 1), 0},
      {"instance, move pivot", count(*instance, 5), move},
      {"instance, unknown mode", count(*instance, 6), 0},
      {"group, move", count(*group, 2), move},
      {"group, scale", count(*group, 3), scale},
      {"group, rotate", count(*group, 4), rings},
      {"group, move pivot", count(*group, 5), move},
      {"free camera, move", count(freeCamera, 2), move},
      {"target camera, move", count(targetCamera, 2), 2 * move},
      {"free camera, rotate", count(freeCamera, 4), rings},
      {"target camera, rotate", count(targetCamera, 4), rings / 3},
      {"camera, scale", count(targetCamera, 3), 0},
      {"camera, move pivot", count(targetCamera, 5), 0},
      {"camera, select", count(freeCamera, 1), 0},
      {"point light, move", count(pointLight, 2), move},
      {"point light, rotate", count(pointLight, 4), 0},
      {"directional light, rotate", count(sunLight, 4), rings},
      {"light, scale", count(sunLight, 3), 0},
      {"light, move pivot", count(sunLight, 5), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.vertices, c.expected) << c.what;

  // An instance outside a scene has no manipulator.
  KGeometryInstance alone(nullptr, &history, "box", 9, 7);
  EXPECT_EQ(count(alone, 2), 0u);
}

TEST_F(ManipulatorDrawing, TheActiveHandlesTurnWhite) {
  OMBRISK_NEED_GL(gl, 8, 8);
  PrepareState();
  // Handle units are a quarter in the view; the window is offset by 1.
  auto draw = [&](int mode, int active) {
    instance->ActiveAxes = active;
    return Capture([&] { instance->DrawManipulator(view, mode); });
  };
  EXPECT_EQ(draw(2, 0).CountWhite(), 0);

  // The X arrow alone: white from the origin to its tip at 0.5.
  const HandleFeedback x = draw(2, 1);
  ASSERT_GT(x.CountWhite(), 0);
  float reach = 0.0f;
  for (const HandleVertex& v : x.vertices) {
    if (!v.IsWhite()) continue;
    reach = std::max(reach, (v.x - 1.0f) * 4.0f);
    EXPECT_LT(std::abs(v.y - 1.0f) * 4.0f, 0.031f);
  }
  EXPECT_NEAR(reach, 0.5f, 1e-4f);

  // The XY square: its two edge arrows white (up to the square's far edge
  // and its arrows' tips), the square itself white at alpha 0.8, the X and
  // Y arrows keep their colours.
  const HandleFeedback xy = draw(2, 3);
  EXPECT_EQ(xy.CountWhite(0.8f), 12);
  ASSERT_GT(xy.CountWhite(), 0);
  for (const HandleVertex& v : xy.vertices) {
    if (!v.IsWhite()) continue;
    EXPECT_LT((v.x - 1.0f) * 4.0f, 0.2f + 0.016f);
    EXPECT_LT((v.y - 1.0f) * 4.0f, 0.2f + 0.016f);
  }

  // The centre box lights the box and every bar.
  const HandleFeedback box = draw(3, 7);
  EXPECT_EQ(box.CountWhite(), static_cast<int>(box.vertices.size()));
  const HandleFeedback bar = draw(3, 2);
  EXPECT_GT(bar.CountWhite(), 0);
  EXPECT_LT(bar.CountWhite(), static_cast<int>(bar.vertices.size()) / 3);

  // A ring's band and disks light up, its stripes keep their colour.
  const HandleFeedback ring = draw(4, 4);
  const int ringWhite = ring.CountWhite();
  EXPECT_GT(ringWhite, 0);
  EXPECT_LT(ringWhite, static_cast<int>(ring.vertices.size()) / 3);
}

TEST_F(ManipulatorDrawing, HandlesKeepTheirSizeOnScreen) {
  OMBRISK_NEED_GL(gl, 8, 8);
  PrepareState();
  KProjectionInfo perspective;
  perspective.HalfFovTangent = 0.1f;
  auto capture = [&](const KPoint& eye) {
    perspective.Eye = eye;
    return Capture([&] { instance->DrawManipulator(perspective, 2); });
  };
  auto extent = [&](const KPoint& eye) { return capture(eye).Extent(); };
  const float near = extent(KPoint(0, 0, 4));
  EXPECT_GT(near, 0.0f);
  EXPECT_NEAR(extent(KPoint(0, 0, 8)), 2.0f * near, near * 1e-4f);
  // The eye on the centre and a zero view scale draw nothing.
  EXPECT_TRUE(capture(KPoint()).vertices.empty());
  EXPECT_TRUE(Capture([&] { instance->DrawManipulator(OrthoView({}, 0.0f), 2); }).vertices.empty());
}

TEST_F(ManipulatorDrawing, ARingDragDrawsItsTangent) {
  OMBRISK_NEED_GL(gl, 8, 8);
  PrepareState();
  instance->ActiveAxes = 4;
  instance->RingCenter = KPoint();
  instance->RingGrabPoint = KPoint(0, 0.125f, 0);
  instance->RingAheadPoint = KPoint(0.03f, 0.12f, 0);
  // Hovering: no line.
  EXPECT_TRUE(Capture([&] { instance->DrawManipulator(view, 4); }).lineVertices.empty());
  instance->Dragging = true;
  const HandleFeedback drag = Capture([&] { instance->DrawManipulator(view, 4); });
  ASSERT_EQ(drag.lineVertices.size(), 2u);
  const HandleVertex& a = drag.lineVertices[0];
  const HandleVertex& b = drag.lineVertices[1];
  // From the grab point along the tangent, as long as the ring's diameter.
  EXPECT_NEAR(a.y - 1.0f, 0.125f, 1e-5f);
  EXPECT_NEAR(b.y - 1.0f, 0.125f, 1e-5f);
  EXPECT_NEAR(std::abs(a.x - b.x), 0.25f, 1e-5f);
  EXPECT_NEAR(a.r, 1.0f, 1e-3f);
  EXPECT_NEAR(a.g, 0.2f, 1e-3f);
  EXPECT_NEAR(a.b, 0.2f, 1e-3f);
}

TEST_F(ManipulatorDrawing, EveryCallLeavesTheStateAsItFoundIt) {
  OMBRISK_NEED_GL(gl, 8, 8);
  PrepareState();
  instance->Dragging = true;
  instance->ActiveAxes = 1;
  instance->RingGrabPoint = KPoint(0, 0.125f, 0);
  instance->RingAheadPoint = KPoint(0.03f, 0.12f, 0);
  std::vector<std::pair<std::string, std::function<void(int)>>> objects = {
      {"instance", [&](int mode) { instance->DrawManipulator(view, mode); }},
      {"group", [&](int mode) { group->DrawManipulator(view, mode); }},
      {"camera", [&](int mode) { targetCamera.DrawManipulator(view, mode); }},
      {"light", [&](int mode) { sunLight.DrawManipulator(view, mode); }},
  };
  GLint depth = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  for (const auto& [name, draw] : objects) {
    for (int mode = 1; mode <= 5; ++mode) {
      draw(mode);
      EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << name << " " << mode;
      EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << name << " " << mode;
      GLint shading = 0;
      glGetIntegerv(GL_SHADE_MODEL, &shading);
      EXPECT_EQ(shading, GL_SMOOTH) << name << " " << mode;
      GLfloat width = 0.0f;
      glGetFloatv(GL_LINE_WIDTH, &width);
      EXPECT_EQ(width, 1.0f) << name << " " << mode;
      GLint now = 0;
      glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &now);
      EXPECT_EQ(now, depth) << name << " " << mode;
      EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << name << " " << mode;
    }
  }
}

}  // namespace
