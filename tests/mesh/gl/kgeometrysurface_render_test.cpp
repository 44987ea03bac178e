#include <gtest/gtest.h>

#include "mesh/kextensions.h"
#include "mesh/kgeometrysurface.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "support/glscene.h"

// Seen from above (the TOP view looks down the z axis), one light shining
// along the view. Pixels are read from the middle of the 64 x 64 frame
// unless stated otherwise.
namespace {

constexpr int Size = 64;

bool Near(const GLTestPixel& p, int r, int g, int b, int tolerance = 12) {
  return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance &&
         std::abs(p.b - b) <= tolerance;
}

bool IsBackground(const GLTestPixel& p) { return Near(p, 140, 140, 140, 2); }

}  // namespace

TEST(KGeometrySurfaceRender, TheBoxShowsItsLitFrontFace) {
  OMBRISK_NEED_GL(gl, Size, Size);
  GLTestViewport view(gl);
  view.SetViewMode(ViewModeTop);
  GLTestScene s;
  KMaterial& red = s.AddMaterial(KColor(1.0f, 0.0f, 0.0f));
  red.Parameters.SelfIllumination = 0.1f;
  red.Parameters.SpecularColor = KColor(0.0f, 0.0f, 0.0f);
  s.AddBox(0.5f, red);
  s.DrawIn(view);
  // The face turned to the light is fully lit; the inside of the box (its
  // far face, lit from behind) would show the self illumination only.
  const GLTestPixel p = gl.Pixel(32, 32);
  EXPECT_GT(p.r, 230) << p;
  EXPECT_LT(p.g, 20) << p;
  EXPECT_TRUE(IsBackground(gl.Pixel(4, 4))) << gl.Pixel(4, 4);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // Draw leaves no program in use and the texture targets off.
  GLint program = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  EXPECT_EQ(program, 0);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_1D));
}

// The default box as its creator builds it: its faces wind outward, so the
// face seen from above is the lit top, not the inside of the bottom.
TEST(KGeometrySurfaceRender, TheCreatedDefaultBoxShowsItsLitTop) {
  OMBRISK_NEED_GL(gl, Size, Size);
  GLTestViewport view(gl);
  view.SetViewMode(ViewModeTop);
  GLTestScene s;
  KMaterial& red = s.AddMaterial(KColor(1.0f, 0.0f, 0.0f));
  red.Parameters.SelfIllumination = 0.1f;
  red.Parameters.SpecularColor = KColor(0.0f, 0.0f, 0.0f);
  KGeometryResource& box = s.AddCreated(CreatorTypeBox, red);
  ASSERT_NE(box.Creator, nullptr);
  ASSERT_EQ(box.Vertices.size(), 8u);
  s.DrawIn(view);
  const GLTestPixel p = gl.Pixel(32, 32);
  EXPECT_GT(p.r, 230) << p;
  EXPECT_LT(p.g, 20) << p;
  EXPECT_TRUE(IsBackground(gl.Pixel(2, 2))) << gl.Pixel(2, 2);
}

TEST(KGeometrySurfaceRender, ADoubleSidedPlaneIsLitFromBehind) {
  struct Case {
    bool doubleSided;
    bool visible;
  };
  for (const Case c : {Case{true, true}, Case{false, false}}) {
    OMBRISK_NEED_GL(gl, Size, Size);
    GLTestViewport view(gl);
    view.SetViewMode(ViewModeTop);
    GLTestScene s;
    KMaterial& green = s.AddMaterial(KColor(0.0f, 1.0f, 0.0f));
    green.Parameters.DoubleSided = c.doubleSided;
    green.Parameters.SpecularColor = KColor(0.0f, 0.0f, 0.0f);
    s.AddSquare(0.5f, 0.0f, false, green);  // its front faces away
    s.DrawIn(view);
    const GLTestPixel p = gl.Pixel(32, 32);
    if (c.visible) {
      EXPECT_GT(p.g, 230) << p;  // lit with the reversed normals
      EXPECT_LT(p.r, 20) << p;
    } else {
      EXPECT_TRUE(IsBackground(p)) << p;
    }
  }
}

TEST(KGeometrySurfaceRender, SurfaceLinesFollowTheVisibleEdges) {
  OMBRISK_NEED_GL(gl, Size, Size);
  GLTestViewport view(gl);
  view.SetViewMode(ViewModeTop);
  GLTestScene s;
  KMaterial& lines = s.AddMaterial(KColor(1.0f, 0.0f, 0.0f));
  lines.Parameters.FillShader = 0;  // no fill, lines only
  lines.Parameters.SurfaceLines = true;
  lines.Parameters.LinesColor = KColor(0.0f, 0.0f, 1.0f);
  lines.Parameters.LinesThickness = 4.0f;
  KGeometryResource& square = s.AddSquare(0.5f, 0.0f, true, lines);
  // Only the outer edges: the diagonal a-c of both triangles stays hidden.
  square.Surfaces[0]->Faces[0].EdgeFlags[2] = 0;
  square.Surfaces[0]->Faces[1].EdgeFlags[0] = 0;
  s.DrawIn(view);
  // The square spans x from 16 to 48; its edges are 4 pixels wide.
  EXPECT_TRUE(Near(gl.Pixel(16, 32), 0, 0, 255, 20)) << gl.Pixel(16, 32);
  EXPECT_TRUE(Near(gl.Pixel(47, 32), 0, 0, 255, 20)) << gl.Pixel(47, 32);
  EXPECT_TRUE(Near(gl.Pixel(32, 16), 0, 0, 255, 20)) << gl.Pixel(32, 16);
  EXPECT_TRUE(IsBackground(gl.Pixel(32, 32))) << gl.Pixel(32, 32);  // no fill
  EXPECT_TRUE(IsBackground(gl.Pixel(24, 24))) << gl.Pixel(24, 24);  // no diagonal
  EXPECT_TRUE(IsBackground(gl.Pixel(8, 32))) << gl.Pixel(8, 32);
}

TEST(KGeometrySurfaceRender, SurfacePointsAreSquaresOfTheirPixelSize) {
  OMBRISK_NEED_GL(gl, Size, Size);
  GLTestViewport view(gl);
  view.SetViewMode(ViewModeTop);
  GLTestScene s;
  KMaterial& points = s.AddMaterial(KColor(1.0f, 0.0f, 0.0f));
  points.Parameters.FillShader = 0;
  points.Parameters.SurfacePoints = true;
  points.Parameters.PointsColor = KColor(1.0f, 1.0f, 0.0f);
  points.Parameters.PointsSize = 6.0f;
  s.AddSquare(0.5f, 0.0f, true, points);
  s.DrawIn(view);
  // A corner at pixel (16, 16): a 6-pixel square around it.
  EXPECT_TRUE(Near(gl.Pixel(16, 16), 255, 255, 0, 20)) << gl.Pixel(16, 16);
  EXPECT_TRUE(Near(gl.Pixel(14, 18), 255, 255, 0, 20)) << gl.Pixel(14, 18);
  EXPECT_TRUE(IsBackground(gl.Pixel(16, 22))) << gl.Pixel(16, 22);
  EXPECT_TRUE(IsBackground(gl.Pixel(32, 32))) << gl.Pixel(32, 32);
}

TEST(KGeometrySurfaceRender, CartoonFillDrawsItsOutlineAroundTheSilhouette) {
  OMBRISK_NEED_GL(gl, Size, Size);
  GLTestViewport view(gl);
  view.SetViewMode(ViewModeTop);
  GLTestScene s;
  KMaterial& toon = s.AddMaterial(KColor(1.0f, 0.0f, 0.0f));
  toon.Parameters.FillShader = 2;
  toon.Parameters.CartoonShaderLineColor = KColor(0.0f, 0.0f, 1.0f);
  toon.Parameters.CartoonShaderLineThickness = 6.0f;
  toon.Parameters.SpecularColor = KColor(0.0f, 0.0f, 0.0f);
  s.AddBox(0.5f, toon);
  // A 2D texture under name 1 (a scene texture, or the test's own frame)
  // must not be taken by the cartoon ramp.
  if (!glIsTexture(1)) {
    glBindTexture(GL_TEXTURE_2D, 1);
    const unsigned char texel[4] = {9, 9, 9, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  GLint widthBefore = 0;
  glBindTexture(GL_TEXTURE_2D, 1);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &widthBefore);
  glBindTexture(GL_TEXTURE_2D, 0);

  s.DrawIn(view);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // The lit face at the top level of the ramp.
  EXPECT_GT(gl.Pixel(32, 32).r, 230) << gl.Pixel(32, 32);
  // Half the outline lies outside the box's edge at x = 16.
  EXPECT_TRUE(Near(gl.Pixel(14, 32), 0, 0, 255, 20)) << gl.Pixel(14, 32);
  EXPECT_TRUE(IsBackground(gl.Pixel(6, 32))) << gl.Pixel(6, 32);
  GLint widthAfter = 0;
  glBindTexture(GL_TEXTURE_2D, 1);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &widthAfter);
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_EQ(widthAfter, widthBefore);
}

TEST(KGeometrySurfaceRender, TransparencyBlendsOverWhatWasDrawnBefore) {
  struct Case {
    int blending;
    int r, b;
  };
  // Half-transparent red over opaque blue: mixed, or added.
  for (const Case c : {Case{0, 128, 128}, Case{1, 128, 255}}) {
    OMBRISK_NEED_GL(gl, Size, Size);
    GLTestViewport view(gl);
    view.SetViewMode(ViewModeTop);
    GLTestScene s;
    KMaterial& blue = s.AddMaterial(KColor(0.0f, 0.0f, 1.0f));
    blue.Parameters.Shading = 0;
    blue.Parameters.SelfIllumination = 0;
    KMaterial& red = s.AddMaterial(KColor(1.0f, 0.0f, 0.0f));
    red.Parameters.Shading = 0;
    red.Parameters.Transparency = 50;
    red.Parameters.Blending = c.blending;
    s.AddSquare(0.5f, 0.0f, true, blue);  // opaque first
    s.AddSquare(0.5f, 0.5f, true, red);   // then the transparent one, nearer
    s.DrawIn(view);
    const GLTestPixel p = gl.Pixel(32, 32);
    EXPECT_NEAR(p.r, c.r, 3) << p;
    EXPECT_NEAR(p.b, c.b, 3) << p;
  }
}

TEST(KGeometrySurfaceRender, WithoutAMaterialNothingIsDrawn) {
  OMBRISK_NEED_GL(gl, Size, Size);
  GLTestViewport view(gl);
  view.SetViewMode(ViewModeTop);
  GLTestScene s;
  KMaterial& red = s.AddMaterial(KColor(1.0f, 0.0f, 0.0f));
  KGeometryResource& box = s.AddBox(0.5f, red);
  box.Surfaces[0]->MaterialId = 12345;
  for (bool wireframe : {false, true}) {
    s.DrawIn(view, wireframe);
    EXPECT_TRUE(IsBackground(gl.Pixel(32, 32))) << gl.Pixel(32, 32);
    EXPECT_TRUE(IsBackground(gl.Pixel(16, 32))) << gl.Pixel(16, 32);
  }
  // With the material, the wireframe shows the edges and not the faces.
  box.Surfaces[0]->MaterialId = red.Id;
  s.DrawIn(view, true);
  EXPECT_TRUE(Near(gl.Pixel(16, 40), 255, 0, 0, 30)) << gl.Pixel(16, 40);
  EXPECT_TRUE(IsBackground(gl.Pixel(24, 40))) << gl.Pixel(24, 40);
}

TEST(KGeometrySurfaceRender, ShadingChangesRebuildTheFillWithoutInvalidate) {
  OMBRISK_NEED_GL(gl, Size, Size);
  GLTestViewport view(gl);
  view.SetViewMode(ViewModeTop);
  GLTestScene s;
  KMaterial& red = s.AddMaterial(KColor(1.0f, 0.0f, 0.0f));
  KGeometryResource& box = s.AddBox(0.5f, red);
  KGeometrySurface& surface = *box.Surfaces[0];
  s.DrawIn(view);
  EXPECT_EQ(surface.LastShading, 1);
  EXPECT_FALSE(surface.FillFlag);
  EXPECT_TRUE(surface.LinesFlag);  // never drawn, never built
  for (int shading : {2, 0, 1}) {
    red.Parameters.Shading = shading;
    s.DrawIn(view);
    EXPECT_EQ(surface.LastShading, shading);
    EXPECT_GT(gl.Pixel(32, 32).r, 200) << shading;
  }
  surface.Invalidate();
  EXPECT_TRUE(surface.FillFlag && surface.LinesFlag && surface.OutlineFlag && surface.PointsFlag);
}

TEST(KGeometrySurfaceRender, ThePhaseAdvancesOncePerSurfaceDraw) {
  OMBRISK_NEED_GL(gl, Size, Size);
  GLTestViewport view(gl);
  GLTestScene s;
  KMaterial& red = s.AddMaterial(KColor(1.0f, 0.0f, 0.0f));
  s.AddBox(0.5f, red);
  s.AddBox(0.25f, red);
  const float before = KGeometrySurface::GetPhase();
  s.DrawIn(view);
  float expected = before + 2.6f;
  if (expected > 360.0f) expected -= 360.0f;
  EXPECT_NEAR(KGeometrySurface::GetPhase(), expected, 1e-3);
}

TEST(KGeometrySurfaceRamp, StepsTheLevelsAndClampsTooFew) {
  float ramp[64];
  KGeometrySurface::FillCartoonRamp(ramp, 5);
  const struct {
    int from, to;
    float value;
  } steps[] = {{0, 12, 0.0f},
               {13, 25, 63 / 255.0f},
               {26, 38, 127 / 255.0f},
               {39, 51, 191 / 255.0f},
               {52, 63, 1.0f}};
  for (const auto& step : steps) {
    for (int d = step.from; d <= step.to; ++d) {
      EXPECT_FLOAT_EQ(ramp[d], step.value) << d;
    }
  }
  for (int levels : {1, 0, -7}) {
    float clamped[64];
    float two[64];
    KGeometrySurface::FillCartoonRamp(clamped, levels);
    KGeometrySurface::FillCartoonRamp(two, 2);
    for (int d = 0; d < 64; ++d) {
      EXPECT_FLOAT_EQ(clamped[d], two[d]) << levels;
    }
  }
  KGeometrySurface::FillCartoonRamp(ramp, 50);
  EXPECT_FLOAT_EQ(ramp[63], 1.0f);
  EXPECT_FLOAT_EQ(ramp[0], 0.0f);
}
