// A viewport whose host has more screen pixels than client pixels (a
// scaled screen): the frame fills the whole framebuffer, the scene's line
// widths follow the scale only while the frame is drawn, the title-bar font
// is asked for again when the scale changes, and a pick at a client point
// finds what is drawn there.
#include <gtest/gtest.h>

#include "core/kscreenpixels.h"
#include "mesh/kglviewport.h"
#include "support/glscene.h"

namespace {

// A client of half (or another share of) the test context's pixels.
class ScaledTestViewport : public GLTestViewport {
 public:
  explicit ScaledTestViewport(GLTestContext& gl) : GLTestViewport(gl), gl_(gl) {}
  double PixelRatio() const override { return ratio; }
  int ClientWidth() const override { return static_cast<int>(gl_.Width() / ratio); }
  int ClientHeight() const override { return static_cast<int>(gl_.Height() / ratio); }
  int DeviceWidth() const override { return gl_.Width(); }
  int DeviceHeight() const override { return gl_.Height(); }
  GLuint BuildFontLists() override {
    asked.push_back(ratio);
    return 0;
  }

  double ratio = 1.0;
  std::vector<double> asked;

 private:
  GLTestContext& gl_;
};

}  // namespace

TEST(KGLViewportScale, TheFrameFillsTheScreensPixelsAndThePickFindsTheClientPoint) {
  OMBRISK_NEED_GL(gl, 200, 200);
  // Set up (with its font) at the scale 1 by the base.
  ScaledTestViewport view(gl);
  view.ratio = 2.0;
  view.SetViewMode(ViewModeTop);
  float during = 0.0f;
  view.OnRender = [&](KGLViewport*) {
    during = KScreenPixels::Of(1.0f);
    glDisable(GL_LIGHTING);
    glColor4f(1, 0, 0, 1);
    glLoadName(9);
    // The right half of the view, seen from above.
    glBegin(GL_QUADS);
    glVertex3f(0.1f, -0.5f, 0.0f);
    glVertex3f(0.9f, -0.5f, 0.0f);
    glVertex3f(0.9f, 0.5f, 0.0f);
    glVertex3f(0.1f, 0.5f, 0.0f);
    glEnd();
  };
  view.Paint();
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 200);
  EXPECT_EQ(viewport[3], 200);
  EXPECT_EQ(during, 2.0f);
  EXPECT_EQ(KScreenPixels::Ratio(), 1.0);
  // The square spans the screen's columns 110 to 190; the title bar the
  // top 44 rows.
  EXPECT_EQ(gl.Pixel(150, 100).r, 255) << gl.Pixel(150, 100);
  EXPECT_NE(gl.Pixel(50, 100).r, 255) << gl.Pixel(50, 100);
  EXPECT_LT(gl.Pixel(50, 160).r, gl.Pixel(50, 150).r);
  EXPECT_EQ(view.asked, std::vector<double>({2.0}));

  // Client points: the square's middle, and the empty half.
  EXPECT_EQ(view.Pick(75, 50), 9u);
  EXPECT_EQ(view.Pick(25, 50), 0u);

  // The same scale asks for no new font; another one does.
  view.Paint();
  view.ratio = 1.5;
  view.Paint();
  EXPECT_EQ(view.asked, std::vector<double>({2.0, 1.5}));
}
