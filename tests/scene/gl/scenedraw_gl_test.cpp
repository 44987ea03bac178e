// The scene's draw pass in a real context: a pass draws the shown meshes and
// leaves the overlay state behind, and a picking pass names every instance
// it draws with its id.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/kprojectioninfo.h"
#include "history/khistory.h"
#include "mesh/kgeometryresource.h"
#include "objects/kgeometryinstance.h"
#include "objects/kmaterial.h"
#include "scene/kscene.h"
#include "support/glharness.h"

namespace {

// Unit boxes under identity matrices: the view spans -1..1, so a box at the
// origin covers the middle half of the frame.
struct GLScene {
  GLScene() : scene(&history) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
  }
  ~GLScene() { scene.Clear(); }

  KGeometryInstance* Box(const KPoint& at, int opacity) {
    KGeometryInstance* box = scene.CreateGeometryInstanceWithGeometryResourceArray(
        CreatorTypeBox, "Box", "", nullptr, nullptr);
    box->Parameters.BasePosition = at;
    KGeometryResource* resource = scene.GetGeometryResource(box->ResourceId);
    scene.GetMaterial(static_cast<unsigned>(resource->Creator->GetMaterialId()))
        ->Parameters.Transparency = opacity;
    return box;
  }

  KHistory history;
  KScene scene;
  KProjectionInfo projection;
};

bool Enabled(GLenum capability) { return glIsEnabled(capability) == GL_TRUE; }

TEST(SceneDrawGL, APassDrawsTheShownMeshesAndLeavesTheOverlayState) {
  OMBRISK_NEED_GL(gl, 64, 64);
  GLScene s;
  s.Box(KPoint(), 100);
  s.scene.SelectObject(0, nullptr);
  glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const GLTestPixel background = gl.Pixel(2, 2);

  s.scene.Draw(s.projection, true, false, false);
  ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  const GLTestPixel centre = gl.Pixel(32, 32);
  EXPECT_TRUE(centre.r != background.r || centre.g != background.g || centre.b != background.b)
      << "the box is not drawn: " << centre;
  EXPECT_EQ(gl.Pixel(2, 2).b, background.b);

  // After the pass: the eye's light alone, clockwise fronts, lighting on for
  // the manipulator.
  EXPECT_TRUE(Enabled(GL_LIGHT0));
  for (int i = 1; i < 8; ++i) EXPECT_FALSE(Enabled(GL_LIGHT0 + i)) << i;
  GLint front = 0;
  glGetIntegerv(GL_FRONT_FACE, &front);
  EXPECT_EQ(front, GL_CW);
  EXPECT_TRUE(Enabled(GL_LIGHTING));

  // Hidden, the box leaves the frame as it was.
  s.scene.Objects().Instances().begin()->second->Parameters.Visible = false;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  s.scene.Draw(s.projection, false, false, false);
  EXPECT_EQ(gl.Pixel(32, 32).b, background.b);
}

TEST(SceneDrawGL, APickingPassNamesEveryInstanceItDraws) {
  OMBRISK_NEED_GL(gl, 64, 64);
  GLScene s;
  KGeometryInstance* opaque = s.Box(KPoint(), 100);
  KGeometryInstance* glass = s.Box(KPoint(0.2f, 0.0f, 0.0f), 50);
  KGeometryInstance* hidden = s.Box(KPoint(), 100);
  hidden->Parameters.Visible = false;

  std::vector<GLuint> buffer(1536);
  glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
  glRenderMode(GL_SELECT);
  glInitNames();
  glPushName(0);
  s.scene.Draw(s.projection, true, true, false);
  const GLint hits = glRenderMode(GL_RENDER);
  ASSERT_GE(hits, 0);

  // Each record: the name count, two depths, then the names.
  std::set<GLuint> named;
  std::size_t at = 0;
  for (GLint i = 0; i < hits; ++i) {
    const GLuint count = buffer[at];
    for (GLuint n = 0; n < count; ++n) named.insert(buffer[at + 3 + n]);
    at += 3 + count;
  }
  EXPECT_EQ(named, std::set<GLuint>({opaque->Id, glass->Id}));
}

}  // namespace
