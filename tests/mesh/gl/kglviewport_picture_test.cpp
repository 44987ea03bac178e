#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "mesh/kglviewport.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "support/glframes.h"
#include "support/glscene.h"

// The view as a user sees it: default primitives in a real viewport frame,
// read back pixel by pixel. Each test keeps the frames it looked at; a
// failure names where they are written.
namespace {

constexpr int Width = 320;
constexpr int Height = 240;

// Image rows run from the top, GL's from the bottom.
GLTestPixel At(const QImage& image, int x, int y) {
  const QColor c = image.pixelColor(x, image.height() - 1 - y);
  return GLTestPixel{c.red(), c.green(), c.blue(), c.alpha()};
}

struct ViewCase {
  const char* name;
  int mode;
  KRotate angles;  // for PERSPECTIVE and USER, applied with SetViewState
};

// Puts the view into its mode; the free modes turn to the case's angles.
void Show(GLTestViewport& view, const ViewCase& c) {
  view.SetViewMode(c.mode == ViewModeCamera ? ViewModeCamera : ViewModeTop);
  if (c.mode == ViewModeCamera) {
    KMatrix camera;
    camera.Translate(0, 0, -10);
    camera.RotateX(c.angles.x);
    camera.RotateZ(c.angles.z);
    view.SetCameraView(camera, camera, 30.0f);
  } else if (c.mode == ViewModePerspective || c.mode == ViewModeUser) {
    view.SetViewState(c.mode, c.angles, KVector(), 1.0f);
  } else {
    view.SetViewMode(c.mode);
  }
}

}  // namespace

// The viewer's light meets a face seen head-on (the rule in the axis views)
// at an angle, so the highlight no longer covers the face in white: the
// face shows its own colour, with the default white specular on.
TEST(KGLViewportPicture, FacesSeenHeadOnShowTheirColourUnderTheHighlight) {
  struct Case {
    ViewCase view;
    KColor fill;
  };
  const KColor red(1.0f, 0.0f, 0.0f);
  const Case cases[] = {
      {{"top", ViewModeTop, {}}, red},
      {{"front", ViewModeFront, {}}, red},
      {{"left", ViewModeLeft, {}}, red},
      {{"perspective-head-on", ViewModePerspective, KRotate(0, 0, 0)}, red},
      {{"top-yellow", ViewModeTop, {}}, KColor(1.0f, 1.0f, 0.0f)},
  };
  GLTestFrames frames;
  for (const Case& c : cases) {
    OMBRISK_NEED_GL(gl, Width, Height);
    GLTestViewport view(gl);
    Show(view, c.view);
    GLTestScene s;
    KMaterial& material = s.AddMaterial(c.fill);
    ASSERT_GT(material.Parameters.SpecularColor.g, 0.9f);  // the default white highlight
    s.AddCreated(CreatorTypeBox, material);
    s.DrawIn(view);
    const QImage& frame = frames.Keep(c.view.name, gl.Frame());
    const GLTestPixel p = At(frame, Width / 2, Height / 2);
    EXPECT_GT(p.r, 200) << c.view.name << " " << p;
    if (c.fill.g > 0.5f) {
      EXPECT_GT(p.g, 200) << c.view.name << " " << p;
    } else {
      EXPECT_LT(p.g, 128) << c.view.name << " " << p;
    }
    EXPECT_LT(p.b, 128) << c.view.name << " " << p;
  }
}

namespace {

// The share of the pixels along the visible edges of a mesh that show the
// line colour (pure green). An edge counts when its face turns clearly to
// the viewer; its middle 70% is sampled, one sample a pixel, leaving out
// what lies under the title bar and the tripod.
struct Coverage {
  int samples = 0;
  int hits = 0;
  double worst = 1.0;  // the least covered edge
  std::string worstEdge;
};

bool IsLineGreen(const GLTestPixel& p) { return p.g > 200 && p.r < 80 && p.b < 80; }

Coverage MeasureEdges(const QImage& frame, const KGLViewport& view, const KGeometryResource& mesh) {
  KProjectionInfo info;
  view.GetProjectionInfo(info);
  auto toEye = [&](const KPoint& p) { return p.Transform(info.ViewMatrix); };
  auto toPixel = [&](const KPoint& p, double& x, double& y) {
    const KPoint q = p.Transform(info.ProjectedViewMatrix);
    x = (q.x + 1.0) * 0.5 * Width;
    y = (q.y + 1.0) * 0.5 * Height;
  };
  Coverage result;
  for (const auto& surface : mesh.Surfaces) {
    for (const KFace& face : surface->Faces) {
      const int corners[3] = {face.a, face.b, face.c};
      const KPoint a = toEye(mesh.Vertices[face.a].Position);
      const KPoint b = toEye(mesh.Vertices[face.b].Position);
      const KPoint c = toEye(mesh.Vertices[face.c].Position);
      KVector n;
      n.Cross(KVector(b.x - a.x, b.y - a.y, b.z - a.z), KVector(c.x - a.x, c.y - a.y, c.z - a.z));
      n.Normalize();
      KVector toViewer(-(a.x + b.x + c.x) / 3, -(a.y + b.y + c.y) / 3, -(a.z + b.z + c.z) / 3);
      if (info.HalfFovTangent == 0.0f) {
        toViewer = KVector(0, 0, 1);
      }
      toViewer.Normalize();
      if (n.Dot(toViewer) < 0.4f) {
        continue;
      }
      for (int e = 0; e < 3; ++e) {
        if (face.EdgeFlags[e] == 0) {
          continue;
        }
        double x0, y0, x1, y1;
        toPixel(mesh.Vertices[corners[e]].Position, x0, y0);
        toPixel(mesh.Vertices[corners[(e + 1) % 3]].Position, x1, y1);
        const double length = std::hypot(x1 - x0, y1 - y0);
        const int count = static_cast<int>(length * 0.7);
        if (count < 4) {
          continue;
        }
        int samples = 0;
        int hits = 0;
        for (int i = 0; i < count; ++i) {
          const double t = 0.15 + 0.7 * (i + 0.5) / count;
          const int x = static_cast<int>(std::floor(x0 + t * (x1 - x0)));
          const int y = static_cast<int>(std::floor(y0 + t * (y1 - y0)));
          const int corner = static_cast<int>(KGLViewport::TripodSize * 2 / 3);
          if (x < 0 || y < 0 || x >= Width || y >= Height - 24 || (x < corner && y < corner)) {
            continue;
          }
          ++samples;
          hits += IsLineGreen(At(frame, x, y));
        }
        if (samples < 4) {
          continue;
        }
        result.samples += samples;
        result.hits += hits;
        const double share = static_cast<double>(hits) / samples;
        if (share < result.worst) {
          result.worst = share;
          std::ostringstream where;
          where << "(" << static_cast<int>(x0) << ", " << static_cast<int>(y0) << ") to ("
                << static_cast<int>(x1) << ", " << static_cast<int>(y1) << ")";
          result.worstEdge = where.str();
        }
      }
    }
  }
  return result;
}

}  // namespace

// Surface lines lie on their faces, unbroken, in both projections and at
// any distance from the viewer: the strips never sink into the face they
// outline nor fight with it.
TEST(KGLViewportPicture, SurfaceLinesCoverTheVisibleEdgesOfTheirFaces) {
  struct Case {
    const char* name;
    int creator;
    int mode;
    KRotate angles;
    KVector pan;
    float zoom;
    float nearPlane, farPlane;
  };
  const KRotate tilted(-60, 0, -30);
  const Case cases[] = {
      {"box-perspective",
       CreatorTypeBox,
       ViewModePerspective,
       KRotate(-80, 0, -10),
       {},
       1.0f,
       1,
       100},
      {"box-top", CreatorTypeBox, ViewModeTop, {}, {}, 1.0f, 1, 100},
      {"box-user", CreatorTypeBox, ViewModeUser, tilted, {}, 1.0f, 1, 100},
      {"sphere-perspective",
       CreatorTypeSphere,
       ViewModePerspective,
       KRotate(-80, 0, -10),
       {},
       1.0f,
       1,
       100},
      {"sphere-top", CreatorTypeSphere, ViewModeTop, {}, {}, 1.0f, 1, 100},
      {"sphere-front", CreatorTypeSphere, ViewModeFront, {}, {}, 1.0f, 1, 100},
      // Far away, magnified to the same size on screen; and near the eye.
      {"sphere-far", CreatorTypeSphere, ViewModePerspective, tilted, KVector(0, 0, -490), 50.0f, 1,
       1000},
      {"box-near", CreatorTypeBox, ViewModePerspective, tilted, KVector(0, 0, 8.5f), 0.15f, 0.1f,
       100},
  };
  GLTestFrames frames;
  for (const Case& c : cases) {
    OMBRISK_NEED_GL(gl, Width, Height);
    GLTestViewport view(gl);
    view.SetClipPlanes(c.nearPlane, c.farPlane);
    view.SetViewMode(ViewModeTop);
    if (c.mode == ViewModeTop || c.mode == ViewModeFront) {
      view.SetViewMode(c.mode);
    } else {
      view.SetViewState(c.mode, c.angles, KVector(), c.zoom);
    }
    if (c.mode == ViewModePerspective) {
      // The pan moves the scene along the view's own axes.
      KMatrix inverse = view.GetViewRotation();
      ASSERT_TRUE(inverse.Invert());
      const KPoint pan = KPoint(c.pan.x, c.pan.y, c.pan.z).Transform(inverse);
      view.SetViewState(c.mode, c.angles, KVector(pan.x, pan.y, pan.z), c.zoom);
    }
    GLTestScene s;
    KMaterial& red = s.AddMaterial(KColor(1.0f, 0.0f, 0.0f));
    red.Parameters.SurfaceLines = true;
    red.Parameters.LinesColor = KColor(0.0f, 1.0f, 0.0f);
    red.Parameters.LinesThickness = 3.0f;
    KGeometryResource& mesh = s.AddCreated(c.creator, red);
    s.DrawIn(view);
    const QImage& frame = frames.Keep(c.name, gl.Frame());
    const Coverage coverage = MeasureEdges(frame, view, mesh);
    ASSERT_GT(coverage.samples, 100) << c.name;
    EXPECT_GE(static_cast<double>(coverage.hits) / coverage.samples, 0.95)
        << c.name << ": " << coverage.hits << " of " << coverage.samples;
    EXPECT_GE(coverage.worst, 0.8) << c.name << ": the edge " << coverage.worstEdge;
  }
}

namespace {

const ViewCase AllModes[] = {
    {"perspective", ViewModePerspective, KRotate(-80, 0, -10)},
    {"camera", ViewModeCamera, KRotate(-70, 0, 20)},
    {"front", ViewModeFront, {}},
    {"back", ViewModeBack, {}},
    {"left", ViewModeLeft, {}},
    {"right", ViewModeRight, {}},
    {"top", ViewModeTop, {}},
    {"bottom", ViewModeBottom, {}},
    {"user", ViewModeUser, KRotate(-60, 20, 30)},
};

}  // namespace

// A view's context can come after its mode (the main window gives its side
// views theirs before they are shown): a side view, the top and the camera
// keep their mode, name and rotation through the context's set-up and the
// first frame; a free view starts from the start position.
TEST(KGLViewportPicture, ANewContextKeepsTheModeOfTheView) {
  for (const ViewCase& c : AllModes) {
    OMBRISK_NEED_GL(gl, Width, Height);
    GLTestViewport expected(gl);
    expected.SetViewMode(c.mode);
    expected.Paint();
    GLTestViewport view(gl);
    view.SetViewMode(c.mode);
    view.SetUpContext();  // as a new context does
    view.Paint();
    SCOPED_TRACE(c.name);
    EXPECT_EQ(view.GetViewMode(), expected.GetViewMode());
    EXPECT_EQ(view.GetViewName(), expected.GetViewName());
    const KMatrix& wanted = expected.GetViewRotation();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(view.GetViewRotation().e[i], wanted.e[i], 1e-5) << i;
  }
}

// The overlays (rotation circle, border, title bar with its texts, the
// rendering region) lie over the scene in every view mode: a scene that
// fills the view in the background's own colour leaves every pixel of the
// frame as it was without it. The frame is opaque.
TEST(KGLViewportPicture, TheOverlayLiesOverTheSceneInEveryViewMode) {
  GLTestFrames frames;
  for (const ViewCase& c : AllModes) {
    OMBRISK_NEED_GL(gl, Width, Height);
    GLTestViewport view(gl, true);
    ASSERT_NE(view.GetFontListBase(), 0u);
    view.SetNavigationMode(NavigationRotate);
    view.SetCaption("Scene");
    view.SetActive(true);
    GetOptions().showRenderingRegion = true;
    Show(view, c);
    GLTestScene s;
    KMaterial& grey = s.AddMaterial(KColor(0.55f, 0.55f, 0.55f));
    grey.Parameters.Shading = 0;
    s.DrawIn(view);
    const QImage empty = frames.Keep(std::string(c.name) + "-empty", gl.Frame());
    s.AddBox(5.0f, grey);  // around the eye's target, filling the view
    s.DrawIn(view);
    const QImage covered = frames.Keep(std::string(c.name) + "-covered", gl.Frame());
    GetOptions().showRenderingRegion = false;

    int differing = 0;
    int opaque = 0;
    int overlay = 0;
    GLTestPixel first;
    for (int y = 0; y < Height; ++y) {
      for (int x = 0; x < Width; ++x) {
        const GLTestPixel a = At(empty, x, y);
        const GLTestPixel b = At(covered, x, y);
        const bool same =
            std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1;
        if (!same && differing++ == 0) {
          first = b;
        }
        opaque += a.a == 255 && b.a == 255;
        overlay += a.r != 140 || a.g != 140 || a.b != 140;
      }
    }
    EXPECT_GT(overlay, 2000) << c.name;  // the overlays were there to be hidden
    EXPECT_EQ(differing, 0) << c.name << ": first " << first;
    EXPECT_EQ(opaque, Width * Height) << c.name;
  }
}

namespace {

// The pixels of the corner the tripod stands in that show each arrow's
// colour: x blue, y yellow, z red (lit, so any brightness).
struct ArrowPixels {
  int x = 0, y = 0, z = 0;
};

ArrowPixels CountArrows(const QImage& frame) {
  ArrowPixels count;
  const int corner = static_cast<int>(KGLViewport::TripodSize * 2 / 3);
  for (int y = 0; y < corner; ++y) {
    for (int x = 0; x < corner; ++x) {
      const GLTestPixel p = At(frame, x, y);
      if (std::max({p.r, p.g, p.b}) < 50) continue;
      if (p.b > p.r + 40 && p.b > p.g + 40) ++count.x;
      if (p.r > p.b + 60 && p.g > p.b + 60 && p.g > p.r / 2) ++count.y;
      if (p.r > p.g + 60 && p.r > p.b + 60 && p.g < p.r / 3) ++count.z;
    }
  }
  return count;
}

// A side view given its mode before its context was set up (the window
// builds its views so) paints its first picture from its side, under its
// name; a perspective view starts at the start position.
TEST(KGLViewportPicture, ASideViewKeepsItsModeThroughANewContext) {
  for (const int mode : {ViewModeFront, ViewModeLeft, ViewModeTop, ViewModePerspective}) {
    OMBRISK_NEED_GL(gl, Width, Height);
    GLTestViewport expected(gl);
    expected.SetViewMode(mode);
    expected.Paint();
    GLTestViewport view(gl);
    view.SetViewMode(mode);
    ASSERT_TRUE(view.SetUpContext());
    view.Paint();
    EXPECT_EQ(view.GetViewMode(), mode);
    EXPECT_EQ(view.GetViewName(), KGLViewport::GetViewModeName(mode));
    for (int k = 0; k < 16; ++k)
      EXPECT_NEAR(view.GetViewRotation().e[k], expected.GetViewRotation().e[k], 1e-9) << mode;
  }
}

}  // namespace

// The axis tripod shows in the lower left corner of every view, turned
// with the view, over whatever the scene drew there.
TEST(KGLViewportPicture, TheAxisTripodShowsInEveryView) {
  GLTestFrames frames;
  for (const ViewCase& c : AllModes) {
    OMBRISK_NEED_GL(gl, Width, Height);
    GLTestViewport view(gl);
    Show(view, c);
    GLTestScene s;
    KMaterial& grey = s.AddMaterial(KColor(0.55f, 0.55f, 0.55f));
    grey.Parameters.Shading = 0;
    s.AddBox(5.0f, grey);
    s.DrawIn(view);
    const QImage& frame = frames.Keep(c.name, gl.Frame());
    const ArrowPixels arrows = CountArrows(frame);
    // An arrow seen along its axis still shows the disk of its cone.
    EXPECT_GE(arrows.x, 10) << c.name;
    EXPECT_GE(arrows.y, 10) << c.name;
    EXPECT_GE(arrows.z, 10) << c.name;
    EXPECT_GE(arrows.x + arrows.y + arrows.z, 80) << c.name;
  }
  // Seen from above, x runs to the right and y up; z comes at the viewer.
  OMBRISK_NEED_GL(gl, Width, Height);
  GLTestViewport view(gl);
  view.SetViewMode(ViewModeTop);
  GLTestScene s;
  s.DrawIn(view);
  const QImage& top = frames.Keep("top-axes", gl.Frame());
  const int centre = static_cast<int>(KGLViewport::TripodSize / 3);
  const int reach = static_cast<int>(KGLViewport::TripodSize / 4) - 4;
  const GLTestPixel right = At(top, centre + reach, centre);
  const GLTestPixel up = At(top, centre, centre + reach);
  EXPECT_GT(right.b, right.r + 40) << right;
  EXPECT_GT(up.g, up.b + 60) << up;
}

// A far plane that is not beyond the near one stays stored as it is, but
// the projections keep a depth range just beyond the near plane: a point
// there is inside, one at twice the near distance (or at the stored far
// plane) is clipped, and nothing in the matrix is infinite.
TEST(KGLViewportPicture, AFarPlaneBeforeTheNearOneStillProjects) {
  struct Case {
    const char* name;
    int mode;
    float nearPlane;
    float farPlane;
  };
  const std::vector<Case> cases = {
      {"perspective, equal", ViewModePerspective, 5, 5},
      {"perspective, reversed", ViewModePerspective, 10, 2},
      {"top, equal", ViewModeTop, 5, 5},
      {"top, reversed", ViewModeTop, 10, 2},
  };
  for (const Case& c : cases) {
    OMBRISK_NEED_GL(gl, Width, Height);
    GLTestViewport view(gl);
    view.SetViewMode(c.mode);
    view.SetClipPlanes(c.nearPlane, c.farPlane);
    view.Paint();
    EXPECT_EQ(view.GetNearPlane(), c.nearPlane) << c.name;
    EXPECT_EQ(view.GetFarPlane(), c.farPlane) << c.name;
    const KMatrix& p = view.GetProjectionMatrix();
    for (double v : p.e) ASSERT_TRUE(std::isfinite(v)) << c.name;
    // Eye-space depth -z through the projection: the depth in device
    // coordinates.
    auto depth = [&](double z) { return (p.e[10] * -z + p.e[14]) / (p.e[11] * -z + p.e[15]); };
    const double inside = c.nearPlane + KGLViewport::ClipPlaneGap / 2;
    EXPECT_GE(depth(inside), -1.0) << c.name;
    EXPECT_LE(depth(inside), 1.0) << c.name;
    EXPECT_GT(std::abs(depth(c.nearPlane * 2.0)), 1.0) << c.name;
    if (c.farPlane < c.nearPlane) EXPECT_GT(std::abs(depth(c.farPlane)), 1.0) << c.name;
  }
}
