#include <gtest/gtest.h>

#include "mesh/kextensions.h"
#include "mesh/kgeometrysurface.h"
#include "mesh/kshaderprograms.h"
#include "support/glscene.h"

// Without GLSL and buffer objects the fills draw through the fixed-function
// pipeline from client arrays; the line, outline and point strips, which
// only the programs widen, draw nothing visible.
TEST(KGeometrySurfaceFallback, FillsStillDrawWithoutGlsl) {
  struct Case {
    int fillShader;
    int shading;
  };
  for (const Case c : {Case{1, 1}, Case{1, 0}, Case{2, 1}}) {
    OMBRISK_NEED_GL(gl, 64, 64);
    ASSERT_FALSE(GetExtensions().HasShaders());
    GLTestViewport view(gl);
    view.SetViewMode(ViewModeTop);
    GLTestScene s;
    KMaterial& red = s.AddMaterial(KColor(1.0f, 0.0f, 0.0f));
    red.Parameters.FillShader = c.fillShader;
    red.Parameters.Shading = c.shading;
    red.Parameters.SpecularColor = KColor(0.0f, 0.0f, 0.0f);
    red.Parameters.SurfaceLines = true;
    red.Parameters.SurfacePoints = true;
    red.Parameters.LinesColor = KColor(0.0f, 1.0f, 0.0f);
    red.Parameters.PointsColor = KColor(0.0f, 1.0f, 0.0f);
    s.AddBox(0.5f, red);
    s.DrawIn(view);
    EXPECT_EQ(KShaderPrograms::Get(KShaderPrograms::FillPhong), 0u);
    const GLTestPixel p = gl.Pixel(32, 32);
    EXPECT_GT(p.r, 200) << p << " fill " << c.fillShader << " shading " << c.shading;
    EXPECT_LT(p.g, 20) << p;
    // No strip shows outside the box.
    const GLTestPixel outside = gl.Pixel(12, 32);
    EXPECT_NEAR(outside.g, 140, 2) << outside;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}
