#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <cmath>

#include "mesh/kextensions.h"
#include "mesh/kgeometrysurface.h"
#include "mesh/kshaderprograms.h"
#include "mesh/kvertexbuffer.h"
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

// A smooth ball of latitude and longitude rows, counter-clockwise from
// outside: every inner vertex lies under six faces with one normal.
KGeometryResource& AddBall(GLTestScene& s, const KMaterial& material) {
  constexpr int Sides = 24;
  constexpr int Bands = 12;
  std::vector<KPoint> points;
  for (int b = 0; b <= Bands; ++b) {
    const double theta = M_PI * b / Bands;
    for (int i = 0; i < Sides; ++i) {
      const double phi = 2.0 * M_PI * i / Sides;
      points.emplace_back(static_cast<float>(0.8 * std::sin(theta) * std::cos(phi)),
                          static_cast<float>(0.8 * std::sin(theta) * std::sin(phi)),
                          static_cast<float>(0.8 * std::cos(theta)));
    }
  }
  std::vector<std::array<int, 3>> faces;
  for (int b = 0; b < Bands; ++b) {
    for (int i = 0; i < Sides; ++i) {
      const int a = b * Sides + i;
      const int next = b * Sides + (i + 1) % Sides;
      // At the poles one triangle of the cell has its two pole corners in
      // one point and is left out.
      if (b != 0) faces.push_back({a, a + Sides, next});
      if (b != Bands - 1) faces.push_back({next, a + Sides, next + Sides});
    }
  }
  return s.AddMesh(points, faces, material);
}

// The fill buffer as whole triangles, every corner its own vertex, written
// in place of the surface's own build.
void FillWithWholeTriangles(KGeometrySurface& surface) {
  const std::vector<KVertex>& vertices = surface.Owner->Vertices;
  KVertexBuffer& buffer = surface.FillBuffer;
  const int count = surface.GetFaceCount();
  ASSERT_TRUE(buffer.Create(
      KVertexBuffer::Positions | KVertexBuffer::Normals | KVertexBuffer::TextureCoordinates, count,
      1));
  float* p = buffer.GetPositions();
  float* n = buffer.GetNormals();
  float* t = buffer.GetTextureCoordinates();
  for (const KFace& face : surface.Faces) {
    const int corners[3] = {face.a, face.b, face.c};
    for (int k = 0; k < 3; ++k) {
      const KPoint& v = vertices[static_cast<std::size_t>(corners[k])].Position;
      const KVector& normal = face.VertexNormals[k];
      *p++ = v.x, *p++ = v.y, *p++ = v.z;
      *n++ = normal.x, *n++ = normal.y, *n++ = normal.z;
      *t++ = face.uv[k].u, *t++ = face.uv[k].v, *t++ = 0.0f;
    }
  }
  buffer.TriangleCount = count;
  buffer.Upload();
}

int DifferentPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height();
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  }
  return count;
}

}  // namespace

// The fill's shared vertices and the lit programs' one-light builds are
// only ways to draw faster: the pixels are those of whole triangles drawn
// by the programs with their loop over the lights, to the last bit, for
// the lit fills at one light (the viewer's light of every view).
TEST(KGeometrySurfaceRender, SharedVerticesAndOneLightBuildsDrawTheSamePixels) {
  struct Case {
    const char* name;
    int fillShader;
    bool doubleSided;
  };
  const Case cases[] = {{"solid", 1, false}, {"double sided", 1, true}, {"cartoon", 2, false}};
  QImage sheet(Size * 3, Size * static_cast<int>(std::size(cases)), QImage::Format_RGBA8888);
  int row = 0;
  for (const Case& c : cases) {
    OMBRISK_NEED_GL(gl, Size, Size);
    GLTestViewport view(gl);
    view.SetViewMode(ViewModeTop);
    GLTestScene s;
    KMaterial& red = s.AddMaterial(KColor(0.9f, 0.2f, 0.1f));
    red.Parameters.FillShader = c.fillShader;
    red.Parameters.DoubleSided = c.doubleSided;
    red.Parameters.SurfaceLines = false;
    red.Parameters.CartoonShaderLineThickness = 0.0f;
    KGeometrySurface& surface = *AddBall(s, red).Surfaces[0];

    s.DrawIn(view);
    ASSERT_TRUE(surface.FillBuffer.IsIndexed()) << c.name;
    const QImage fast = gl.Frame();
    KShaderPrograms::SetOneLightBuildsForTesting(false);
    s.DrawIn(view);
    const QImage loop = gl.Frame();
    FillWithWholeTriangles(surface);
    ASSERT_FALSE(surface.FillBuffer.IsIndexed());
    s.DrawIn(view);
    const QImage whole = gl.Frame();
    KShaderPrograms::SetOneLightBuildsForTesting(true);

    EXPECT_FALSE(IsBackground(gl.Pixel(32, 32))) << c.name;
    EXPECT_EQ(DifferentPixels(fast, loop), 0) << c.name << ": the one-light build";
    EXPECT_EQ(DifferentPixels(loop, whole), 0) << c.name << ": the shared vertices";
    for (int k = 0; k < 3; ++k) {
      const QImage& frame = k == 0 ? fast : k == 1 ? loop : whole;
      for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x)
          sheet.setPixel(k * Size + x, row * Size + y, frame.pixel(x, y));
      }
    }
    ++row;
  }
  const QString folder = QString(OMBRISK_SOURCE_DIR) + "/build/artifacts";
  QDir().mkpath(folder);
  sheet.save(folder + "/mesh_shared_fill.png");
}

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

// The fill holds texture coordinates only while its surface has them.
TEST(KGeometrySurfaceRender, ShadingAndTextureCoordinatesRebuildTheFillWithoutInvalidate) {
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
  for (bool textureCoordinates : {!surface.HasTextureCoordinates, surface.HasTextureCoordinates}) {
    surface.HasTextureCoordinates = textureCoordinates;
    s.DrawIn(view);
    EXPECT_EQ((surface.FillBuffer.GetFlags() & KVertexBuffer::TextureCoordinates) != 0,
              textureCoordinates);
    EXPECT_GT(gl.Pixel(32, 32).r, 200) << textureCoordinates;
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
