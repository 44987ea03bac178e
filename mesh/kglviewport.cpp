#include "mesh/kglviewport.h"

#include <GL/glu.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "core/koptions.h"
#include "core/kscreenpixels.h"
#include "core/kvector2.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

// The overlays' vertices: a 2D point of the overlays' projection with its
// colour, written as the grid writes its lines (a colour and a 3D position
// each, inside the primitive). The driver sees one vertex layout for the
// grid and every overlay, so a cold start compiles fewer drawing programs;
// the values, and so the pixels, are those of glVertex2 under the current
// colour.
struct OverlayColor {
  GLfloat r, g, b, a;
};

void OverlayVertex(const OverlayColor& c, double x, double y) {
  glColor4f(c.r, c.g, c.b, c.a);
  glVertex3f(static_cast<GLfloat>(x), static_cast<GLfloat>(y), 0.0f);
}

struct Preset {
  float x, y, z;
};

// The rotation SetViewMode presets for CAMERA and the side views.
bool GetPreset(int mode, Preset& preset) {
  switch (mode) {
    case ViewModeCamera:
    case ViewModeTop:
      preset = {0, 0, 0};
      return true;
    case ViewModeFront:
      preset = {-90, 0, 0};
      return true;
    case ViewModeBack:
      preset = {-90, 0, 180};
      return true;
    case ViewModeLeft:
      preset = {-90, 0, -90};
      return true;
    case ViewModeRight:
      preset = {-90, 0, 90};
      return true;
    case ViewModeBottom:
      preset = {180, 0, 0};
      return true;
    default:
      return false;
  }
}

bool IsSideView(int mode) { return mode >= ViewModeFront && mode <= ViewModeBottom; }

KPoint EyeOf(const KMatrix& view) {
  KMatrix inverse = view;
  if (!inverse.Invert()) {
    return KPoint();
  }
  return KPoint(0, 0, 0).Transform(inverse);
}

}  // namespace

KGLViewport::KGLViewport() = default;

KGLViewport::~KGLViewport() = default;

const char* KGLViewport::GetViewModeName(int mode) {
  static const char* const Names[] = {"PERSPECTIVE", "CAMERA", "FRONT", "BACK",
                                      "LEFT",        "RIGHT",  "TOP",   "BOTTOM"};
  return mode >= 0 && mode <= 7 ? Names[mode] : "USER";
}

int KGLViewport::GetCircleRadiusFor(int width, int height) {
  const int m = width < height ? width : height;
  return (m - m / 4) / 2;
}

bool KGLViewport::GetRenderingRegion(int clientWidth, int clientHeight, int frameWidth,
                                     int frameHeight, int& left, int& top, int& right,
                                     int& bottom) {
  if (frameHeight <= 0) {
    return false;
  }
  const int cx = clientWidth / 2;
  const int cy = clientHeight / 2;
  const int hh = clientHeight / 2;
  const double half = frameWidth * (static_cast<double>(clientHeight) / frameHeight) * 0.5;
  const int hw = half >= INT_MAX / 4 ? INT_MAX / 4 : static_cast<int>(half);
  left = cx - hw;
  right = cx + hw;
  top = cy - hh;
  bottom = cy + hh;
  return true;
}

bool KGLViewport::SetUpContext() {
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_NORMALIZE);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  // The viewer's light, in eye space (the model-view is the identity here).
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const GLfloat lightAmbient[4] = {0, 0, 0, 0};
  glLightfv(GL_LIGHT0, GL_POSITION, ViewerLightPosition);
  glLightfv(GL_LIGHT0, GL_AMBIENT, lightAmbient);
  glEnable(GL_LIGHT0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glPointSize(1.0f);
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
  const GLfloat materialAmbient[4] = {0, 0, 0, 0};
  const GLfloat materialDiffuse[4] = {1, 1, 1, 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, materialAmbient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, materialDiffuse);
  if (fontListBase_ == 0) {
    fontRatio_ = PixelRatio();
    fontListBase_ = BuildFontLists();
  }
  if (pointFontBase_ == 0) {
    pointFontBase_ = BuildPointFontLists();
  }
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.01f);
  // A new context shows a free view from the start position; a view given
  // a mode of its own before (a side view, the top, the camera) keeps it,
  // so that its first frame shows it in that mode, under its name.
  Preset preset;
  if (!GetPreset(viewMode_, preset)) {
    pendingRotation_ = KVector(-80, 0, -10);
  }
  contextReady_ = true;
  return true;
}

void KGLViewport::DeleteFontLists() {
  if (fontListBase_ != 0) {
    glDeleteLists(fontListBase_, 96);
    fontListBase_ = 0;
  }
  if (pointFontBase_ != 0) {
    glDeleteLists(pointFontBase_, 96);
    pointFontBase_ = 0;
  }
}

void KGLViewport::UpdateFontLists() {
  const double ratio = PixelRatio();
  if (ratio == fontRatio_) {
    return;
  }
  // The lists of the other size stay the context's, for the views still
  // on a screen of that scale.
  fontRatio_ = ratio;
  fontListBase_ = BuildFontLists();
  pointFontBase_ = BuildPointFontLists();
}

void KGLViewport::Paint() {
  const KOptions& options = GetOptions();
  Paint(FrameOptions{options.useBackgroundSceneColor, options.showRenderingRegion});
}

void KGLViewport::Paint(const FrameOptions& options) {
  if (!contextReady_ || !MakeCurrent()) {
    return;
  }
  UpdateFontLists();
  // The scene's lines and points keep their widths on the screen.
  KScreenPixels::SetRatio(PixelRatio());
  if (OnBeforeRender) {
    OnBeforeRender(this);
  }
  const int w = ClientWidth();
  const int h = ClientHeight();
  aspect_ = h != 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
  // The frame has the screen's pixels; every projection below maps the
  // client's units onto them.
  glViewport(0, 0, DeviceWidth(), DeviceHeight());
  // The frame is opaque: the clear writes alpha 1 and nothing drawn after
  // it changes the alpha, so blended surfaces and overlays cannot make the
  // view see-through.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (options.sceneBackground) {
    glClearColor(backgroundColor_.r, backgroundColor_.g, backgroundColor_.b, 1.0f);
  } else {
    glClearColor(0.55f, 0.55f, 0.55f, 1.0f);
  }
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);

  ApplyViewRotation();
  SetViewProjection();

  glEnable(GL_LIGHTING);
  glLineWidth(KScreenPixels::Of(2.0f));  // the owner's drawing starts with it

  glPushAttrib(GL_LIST_BIT);
  glListBase(fontListBase_ - 32);
  if (OnRender) {
    OnRender(this);
  }
  glPopAttrib();

  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  DrawTripod();
  SetViewProjection();

  // The overlays lie over the scene whatever its depth, the same in every
  // view mode.
  glDisable(GL_DEPTH_TEST);
  OverlayProjection();
  DrawRotationCircle();
  DrawBorder();
  DrawCaptions();
  if (options.renderingRegion) {
    DrawRenderingRegion();
  }
  glEnable(GL_DEPTH_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  KScreenPixels::SetRatio(1.0);
  SwapBuffers();
}

void KGLViewport::SetActive(bool value) {
  if (active_ != value) {
    active_ = value;
    Repaint();
  }
}

void KGLViewport::SetViewMode(int mode) {
  viewMode_ = mode;
  Preset preset;
  if (GetPreset(mode, preset)) {
    zoom_ = 1.0f;
    pan_ = KVector();
    viewRotation_.LoadIdentity();
    pendingRotation_ = KVector(preset.x, preset.y, preset.z);
    ApplyViewRotation();
  }
  viewMode_ = mode;
  UpdateViewName();
  Invalidate();
}

void KGLViewport::ResetView() {
  zoom_ = 1.0f;
  pan_ = KVector();
  pendingRotation_ = KVector(-80, 0, -10);
  viewRotation_.LoadIdentity();
  ApplyViewRotation();
}

void KGLViewport::SetFrameSize(int width, int height) {
  if (width != frameWidth_ || height != frameHeight_) {
    frameWidth_ = width;
    frameHeight_ = height;
    Invalidate();
  }
}

void KGLViewport::SetCameraView(const KMatrix& view, const KMatrix& second,
                                float cameraFieldOfView) {
  cameraViewMatrix_ = view;
  secondCameraMatrix_ = second;
  cameraFov_ = cameraFieldOfView;
}

void KGLViewport::GetViewState(KRotate& angles, KVector& panOut, float& zoomOut,
                               int& modeOut) const {
  viewRotation_.GetRotation(angles);
  panOut = pan_;
  zoomOut = zoom_;
  modeOut = viewMode_;
}

void KGLViewport::SetViewState(int mode, const KRotate& angles, const KVector& panIn,
                               float zoomIn) {
  viewRotation_.LoadIdentity();
  viewRotation_.RotateZ(angles.z);
  viewRotation_.RotateY(angles.y);
  viewRotation_.RotateX(angles.x);
  pan_ = panIn;
  zoom_ = zoomIn;
  viewMode_ = mode;
  UpdateViewName();
  Invalidate();
}

double KGLViewport::ProjectionFar(float nearValue, float farValue) {
  if (farValue > nearValue) return farValue;
  return static_cast<double>(nearValue) + ClipPlaneGap;
}

void KGLViewport::SetClipPlanes(float nearValue, float farValue) {
  nearPlane_ = nearValue;
  farPlane_ = farValue;
}

void KGLViewport::SetNavigationMode(int mode) {
  navigationMode_ = mode;
  Invalidate();
}

void KGLViewport::ApplyViewRotation() {
  const bool pending =
      pendingRotation_.x != 0.0f || pendingRotation_.y != 0.0f || pendingRotation_.z != 0.0f;
  if (pending && IsSideView(viewMode_)) {
    viewMode_ = ViewModeUser;
    UpdateViewName();
    if (OnUpdateComponents) {
      OnUpdateComponents(this);
    }
  }
  // The new turn acts in view space, after the old rotation.
  KMatrix turn;
  turn.RotateX(pendingRotation_.x);
  turn.RotateY(pendingRotation_.y);
  turn.RotateZ(pendingRotation_.z);
  turn.Multiply(viewRotation_);
  viewRotation_ = turn;
  pendingRotation_ = KVector();
}

KMatrix KGLViewport::FreeModelView(bool withZoom) const {
  KMatrix m;
  m.Translate(0, 0, -10);
  m.Multiply(viewRotation_);
  m.Translate(pan_.x, pan_.y, pan_.z);
  if (withZoom) {
    m.Scale(zoom_, zoom_, zoom_);
  }
  return m;
}

void KGLViewport::BeginProjection() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const int w = ClientWidth();
  const int h = ClientHeight();
  if (picking_) {
    // The pick point is the client's; the viewport has the screen's
    // pixels, and the pick takes one client pixel of them.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const double ratio = PixelRatio();
    const double size = std::max(1.0, ratio);
    gluPickMatrix(pickPoint_.x * ratio, viewport[3] - pickPoint_.y * ratio, size, size, viewport);
  }
  // A view without height keeps its last aspect.
  if (h != 0) {
    aspect_ = static_cast<float>(w) / static_cast<float>(h);
  }
}

void KGLViewport::EndProjection() {
  // The stored projection is the view's own; a pick's narrowed projection
  // must not reach GetProjectionInfo after the pick.
  if (!picking_) {
    glGetDoublev(GL_PROJECTION_MATRIX, projectionMatrix_.e);
  }
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void KGLViewport::OrthoProjection() {
  BeginProjection();
  glOrtho(-aspect_, aspect_, -1, 1, nearPlane_, ProjectionFar(nearPlane_, farPlane_));
  EndProjection();
}

void KGLViewport::PerspectiveProjection(float fieldOfView) {
  BeginProjection();
  gluPerspective(fieldOfView, aspect_, nearPlane_, ProjectionFar(nearPlane_, farPlane_));
  fovFactor_ = fieldOfView / 11.0f;
  EndProjection();
}

void KGLViewport::SetViewProjection() {
  if (viewMode_ == ViewModeCamera) {
    PerspectiveProjection(cameraFov_);
    glLoadMatrixd(cameraViewMatrix_.e);
    return;
  }
  if (viewMode_ == ViewModePerspective) {
    PerspectiveProjection(fov_);
  } else {
    OrthoProjection();
  }
  const KMatrix modelView = FreeModelView(true);
  glLoadMatrixd(modelView.e);
}

void KGLViewport::OverlayProjection() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, ClientWidth(), ClientHeight(), 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(0.375f, 0.375f, 0.0f);
}

void KGLViewport::DrawRotationCircle() {
  if (navigationMode_ != NavigationRotate) {
    return;
  }
  const int w = ClientWidth();
  const int h = ClientHeight();
  const int r = GetCircleRadiusFor(w, h);
  circleRadius_ = static_cast<float>(r);
  glLineWidth(KScreenPixels::Of(1.0f));
  const OverlayColor c = {0.8f, 0.8f, 0.8f, 0.8f};
  glColor4f(c.r, c.g, c.b, c.a);
  glBegin(GL_LINES);
  for (int a = 0; a < 360; a += 10) {
    const double a0 = a * Pi / 180.0;
    const double a1 = (a + 10) * Pi / 180.0;
    OverlayVertex(c, w / 2 + r * std::sin(a0), h / 2 + r * std::cos(a0));
    OverlayVertex(c, w / 2 + r * std::sin(a1), h / 2 + r * std::cos(a1));
  }
  glEnd();
}

void KGLViewport::DrawBorder() {
  const int w = ClientWidth();
  const int h = ClientHeight();
  const OverlayColor c = active_ ? OverlayColor{1, 1, 1, 1} : OverlayColor{0, 0, 0, 1};
  glColor4f(c.r, c.g, c.b, c.a);
  glBegin(GL_LINE_STRIP);
  OverlayVertex(c, 0, 0);
  OverlayVertex(c, w - 1, 0);
  OverlayVertex(c, w - 1, h - 1);
  OverlayVertex(c, 0, h - 1);
  OverlayVertex(c, 0, 0);
  glEnd();
}

void KGLViewport::DrawText(int x, int y, const std::string& text) {
  if (fontListBase_ == 0 || text.empty()) {
    return;
  }
  // Only the characters the font has lists for; any other code would call
  // whatever list happens to have its name.
  std::string shown;
  for (char c : text) {
    const unsigned char code = static_cast<unsigned char>(c);
    if (code >= 32 && code <= 127) {
      shown.push_back(c);
    }
  }
  if (pointFontBase_ == 0) {
    glRasterPos2i(x, y);
    glPushAttrib(GL_LIST_BIT);
    glListBase(fontListBase_ - 32);
    glCallLists(static_cast<GLsizei>(shown.size()), GL_UNSIGNED_BYTE, shown.data());
    glPopAttrib();
    return;
  }
  // The points light the pixels the bitmaps would from the raster position
  // (x, y) of the overlays' projection, and write nothing where that
  // position would be outside the view (so would be invalid), as the
  // bitmaps do.
  //
  // On a screen of more pixels than the client's the font has the screen's
  // size: its points are written in a projection of one unit a screen
  // pixel, from the client point's place among them.
  const int deviceWidth = DeviceWidth();
  const int deviceHeight = DeviceHeight();
  const bool scaled = deviceWidth != ClientWidth() || deviceHeight != ClientHeight();
  if (scaled) {
    x = static_cast<int>(std::lround(x * PixelRatio()));
    y = static_cast<int>(std::lround(y * PixelRatio()));
  }
  const float px = static_cast<float>(x) + 0.375f;
  const float py = static_cast<float>(y) + 0.375f;
  if (px < 0 || px > static_cast<float>(deviceWidth) || py < 0 ||
      py > static_cast<float>(deviceHeight)) {
    return;
  }
  glPushAttrib(GL_LIST_BIT | GL_POINT_BIT | GL_TRANSFORM_BIT);
  glPointSize(1.0f);
  glDisable(GL_POINT_SMOOTH);
  if (scaled) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, deviceWidth, deviceHeight, 0, -1, 1);
  }
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  if (scaled) {
    glLoadIdentity();
    glTranslatef(0.375f, 0.375f, 0.0f);
  }
  glTranslatef(static_cast<float>(x), static_cast<float>(y), 0.0f);
  glListBase(pointFontBase_ - 32);
  glCallLists(static_cast<GLsizei>(shown.size()), GL_UNSIGNED_BYTE, shown.data());
  glPopMatrix();
  if (scaled) {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
  }
  glPopAttrib();
}

void KGLViewport::DrawCaptions() {
  const int w = ClientWidth();
  // The bar goes under the texts: over them it would dim the white letters
  // as much as the faces behind, and over a light face neither could be
  // read.
  const OverlayColor bar = {0, 0, 0, 0.3f};
  glColor4f(bar.r, bar.g, bar.b, bar.a);
  glBegin(GL_TRIANGLES);
  OverlayVertex(bar, 0, 0);
  OverlayVertex(bar, w, 0);
  OverlayVertex(bar, w, 22);
  OverlayVertex(bar, 0, 0);
  OverlayVertex(bar, w, 22);
  OverlayVertex(bar, 0, 22);
  glEnd();
  glColor4f(1, 1, 1, 1);
  if (!caption_.empty()) {
    // A caption longer than the room before the view's name is cut there
    // rather than run under the name (narrow views).
    const int room = w - CaptionNameWidth - CaptionGap;
    if (room > 0) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(0, 0, static_cast<GLsizei>(std::lround(room * PixelRatio())), DeviceHeight());
      DrawText(10, 16, caption_);
      glDisable(GL_SCISSOR_TEST);
    }
  }
  DrawText(w - CaptionNameWidth, 16, viewName_);
}

void KGLViewport::DrawRenderingRegion() {
  const int w = ClientWidth();
  const int h = ClientHeight();
  int left, top, right, bottom;
  if (!GetRenderingRegion(w, h, frameWidth_, frameHeight_, left, top, right, bottom)) {
    return;
  }
  glLineWidth(KScreenPixels::Of(1.0f));
  const OverlayColor frame = {0, 0, 0, 0.8f};
  glColor4f(frame.r, frame.g, frame.b, frame.a);
  glBegin(GL_LINES);
  OverlayVertex(frame, left, top);
  OverlayVertex(frame, right, top);
  OverlayVertex(frame, right, top);
  OverlayVertex(frame, right, bottom);
  OverlayVertex(frame, right, bottom);
  OverlayVertex(frame, left, bottom);
  OverlayVertex(frame, left, bottom);
  OverlayVertex(frame, left, top);
  glEnd();
  // Veil the area outside the region: four bands between the client's
  // corners and the region's.
  const int outer[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  const int inner[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  const OverlayColor veil = {0.1f, 0.1f, 0.1f, 0.2f};
  glColor4f(veil.r, veil.g, veil.b, veil.a);
  glBegin(GL_TRIANGLES);
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    OverlayVertex(veil, outer[i][0], outer[i][1]);
    OverlayVertex(veil, outer[j][0], outer[j][1]);
    OverlayVertex(veil, inner[j][0], inner[j][1]);
    OverlayVertex(veil, outer[i][0], outer[i][1]);
    OverlayVertex(veil, inner[j][0], inner[j][1]);
    OverlayVertex(veil, inner[i][0], inner[i][1]);
  }
  glEnd();
}

KMatrix KGLViewport::GetTripodRotation() const {
  KMatrix rotation = viewMode_ == ViewModeCamera ? cameraViewMatrix_ : viewRotation_;
  rotation.e[12] = 0;
  rotation.e[13] = 0;
  rotation.e[14] = 0;
  return rotation;
}

void KGLViewport::DrawTripod() {
  const int w = ClientWidth();
  const int h = ClientHeight();
  if (w <= 0 || h <= 0) {
    return;
  }
  // Over the scene in the lower left corner, in a projection of its own
  // (one unit a pixel), lit by the viewer's light alone and hidden by
  // nothing but itself.
  glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT |
               GL_TRANSFORM_BIT);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_1D);
  glDisable(GL_TEXTURE_2D);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, w, 0, h, -TripodSize, TripodSize);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  const GLfloat white[4] = {1, 1, 1, 1};
  const GLfloat none[4] = {0, 0, 0, 1};
  glLightfv(GL_LIGHT0, GL_POSITION, ViewerLightPosition);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glEnable(GL_LIGHT0);
  for (int i = 1; i < 8; ++i) {
    glDisable(GL_LIGHT0 + i);
  }
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, none);
  glEnable(GL_LIGHTING);
  glEnable(GL_NORMALIZE);

  const float s = TripodSize;
  glTranslatef(s / 3, s / 3, 0);
  const KMatrix rotation = GetTripodRotation();
  glMultMatrixd(rotation.e);
  GLUquadric* quadric = gluNewQuadric();
  if (quadric != nullptr) {
    struct Axis {
      float color[4];
      float scale[3];
      float angle;
      float axis[3];
    };
    static const Axis Axes[3] = {
        {{0.4f, 0.4f, 1.0f, 1.0f}, {0.5f, 0.9f, 0.9f}, 90, {0, 1, 0}},
        {{1.0f, 0.8f, 0.0f, 1.0f}, {0.9f, 0.5f, 0.9f}, 90, {-1, 0, 0}},
        {{1.0f, 0.0f, 0.0f, 1.0f}, {0.9f, 0.9f, 0.5f}, 0, {0, 0, 1}},
    };
    for (const Axis& a : Axes) {
      glPushMatrix();
      glColor4fv(a.color);
      glScalef(a.scale[0], a.scale[1], a.scale[2]);
      if (a.angle != 0) {
        glRotatef(a.angle, a.axis[0], a.axis[1], a.axis[2]);
      }
      // The shaft and the disks in one band from end to end (and from the
      // hole to the rim): their normals, and so their light, do not change
      // along them, and every band is drawn in four views at every frame.
      // The cone keeps its bands: its tip is where they show.
      gluQuadricOrientation(quadric, GLU_INSIDE);
      gluDisk(quadric, 0, 0.01 * s, 32, 1);
      gluQuadricOrientation(quadric, GLU_OUTSIDE);
      gluCylinder(quadric, 0.01 * s, 0.01 * s, 0.4 * s, 32, 1);
      glTranslatef(0, 0, 0.4f * s);
      gluCylinder(quadric, 0.03 * s, 0, 0.1 * s, 32, 32);
      gluQuadricOrientation(quadric, GLU_INSIDE);
      gluDisk(quadric, 0.01 * s, 0.03 * s, 32, 1);
      gluQuadricOrientation(quadric, GLU_OUTSIDE);
      glPopMatrix();
    }
    gluDeleteQuadric(quadric);
  }
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopAttrib();
}

void KGLViewport::MouseDown(KMouseButton button, unsigned shift, int x, int y) {
  if (swallowNextPress_) {
    swallowNextPress_ = false;
    return;
  }
  const bool wasActive = active_;
  if (!HasFocus()) {
    TakeFocus();
  }
  if (!wasActive) {
    return;
  }
  if (spaceHeld_) {
    pinnedCursorPosition_ = GetCursorScreenPosition();
    ShowCursor(false);
    cursorHidden_ = true;
    return;
  }
  if (OnHandledMouseDown) {
    bool handled = false;
    OnHandledMouseDown(this, button, shift, x, y, handled);
    if (handled) {
      return;
    }
  }
  if ((shift & KShift::Left) != 0 && viewMode_ != ViewModeCamera) {
    dragging_ = true;
    lastPoint_ = KPoint2(x, y);
    pressPoint_ = KPoint2(x, y);
    pressCursorPosition_ = GetCursorScreenPosition();
    sizeAtPress_ = KPoint2(ClientWidth(), ClientHeight());
    if (navigationMode_ == NavigationRotate) {
      const KVector2 fromCentre(x - ClientWidth() / 2, y - ClientHeight() / 2);
      tumble_ = fromCentre.Length() < circleRadius_;
    }
  }
}

void KGLViewport::MovePan(const KMouseInfo& from, const KMouseInfo& to,
                          const KProjectionInfo& projection) {
  const float depth = KPoint(0, 0, 0).Transform(projection.ProjectedViewMatrix).z;
  KMatrix inverse = projection.ProjectedViewMatrixUnscaled;
  if (!inverse.Invert()) {
    return;
  }
  const KPoint p0 = KPoint(from.Position.x, from.Position.y, depth).Transform(inverse);
  const KPoint p1 = KPoint(to.Position.x, to.Position.y, depth).Transform(inverse);
  pan_.x -= p0.x - p1.x;
  pan_.y -= p0.y - p1.y;
  pan_.z -= p0.z - p1.z;
}

void KGLViewport::RecenterCursor() {
  const KPoint2 c = GetCursorScreenPosition();
  const KVector2 moved(c.x - pressCursorPosition_.x, c.y - pressCursorPosition_.y);
  if (moved.Length() > 200.0f) {
    lastPoint_ = pressPoint_;
    SetCursorScreenPosition(pressCursorPosition_.x, pressCursorPosition_.y);
  }
}

void KGLViewport::MouseMove(unsigned shift, int x, int y) {
  if ((shift & KShift::Left) == 0 || sizeAtPress_ != KPoint2(ClientWidth(), ClientHeight())) {
    dragging_ = false;
  }
  if (!active_) {
    dragging_ = false;
    return;
  }
  if (cursorHidden_) {
    const KPoint2 c = GetCursorScreenPosition();
    KProjectionInfo projection;
    GetProjectionInfo(projection);
    KMouseInfo from;
    KMouseInfo to;
    FillMouseInfo(from, pinnedCursorPosition_.x, pinnedCursorPosition_.y);
    FillMouseInfo(to, c.x, c.y);
    MovePan(from, to, projection);
    if (c != pinnedCursorPosition_) {
      SetCursorScreenPosition(pinnedCursorPosition_.x, pinnedCursorPosition_.y);
      Repaint();
    }
    Invalidate();
  } else if (dragging_) {
    switch (navigationMode_) {
      case NavigationRotate:
        if (tumble_) {
          pendingRotation_.x = static_cast<float>(y - lastPoint_.y);
          pendingRotation_.y = static_cast<float>(x - lastPoint_.x);
        } else {
          const int cx = ClientWidth() / 2;
          const int cy = ClientHeight() / 2;
          const float before = KVector2(lastPoint_.x - cx, lastPoint_.y - cy).GetAngle();
          const float after = KVector2(x - cx, y - cy).GetAngle();
          pendingRotation_.z = before - after;
        }
        break;
      case NavigationScale: {
        KMouseInfo from;
        KMouseInfo to;
        FillMouseInfo(from, lastPoint_.x, lastPoint_.y);
        FillMouseInfo(to, x, y);
        zoom_ += from.Position.y - to.Position.y;
        if (zoom_ < 0.01f) {
          zoom_ = 0.01f;
        }
        break;
      }
      case NavigationMove: {
        KProjectionInfo projection;
        GetProjectionInfo(projection);
        KMouseInfo from;
        KMouseInfo to;
        FillMouseInfo(from, lastPoint_.x, lastPoint_.y);
        FillMouseInfo(to, x, y);
        MovePan(from, to, projection);
        break;
      }
      default:
        break;
    }
    lastPoint_ = KPoint2(x, y);
    RecenterCursor();
    Invalidate();
  }
  if (OnMouseMove) {
    OnMouseMove(this, shift, x, y);
  }
}

void KGLViewport::MouseUp(KMouseButton button, unsigned shift, int x, int y) {
  dragging_ = false;
  if (!HasFocus()) {
    return;
  }
  if (cursorHidden_) {
    ShowCursor(true);
    cursorHidden_ = false;
  }
  if (OnMouseUp) {
    OnMouseUp(this, button, shift, x, y);
  }
}

void KGLViewport::DblClick() {
  swallowNextPress_ = true;
  if (OnDblClick) {
    OnDblClick(this);
  }
}

bool KGLViewport::DoMouseWheel(unsigned, int delta, int, int) {
  if (viewMode_ != ViewModeCamera) {
    // Each whole notch changes the zoom by a tenth of what it was at the
    // notch before, and the part of a notch a touchpad or a fine wheel
    // turned so far shows as the same share of the next tenth: the zoom
    // follows the fingers smoothly, and four events of 30 end where one of
    // 120 does. The zoom set otherwise (a drag, a preset view) is where
    // the wheel starts from again.
    if (zoom_ != wheelZoom_) {
      wheelAnchor_ = zoom_;
      wheel_.Clear();
    }
    const int notches = wheel_.Add(delta);
    if (notches != 0) {
      wheelAnchor_ =
          std::max(wheelAnchor_ + wheelAnchor_ * 0.1f * static_cast<float>(notches), 0.01f);
    }
    const float part = static_cast<float>(wheel_.Rest()) / KWheelSteps::Notch;
    zoom_ = std::max(wheelAnchor_ + wheelAnchor_ * 0.1f * part, 0.01f);
    wheelZoom_ = zoom_;
    Invalidate();
  }
  return true;
}

void KGLViewport::KeyDown(int& key, unsigned shift) {
  if (key == 32 && !spaceHeld_) {
    spaceHeld_ = true;
  }
  if (OnKeyDown) {
    OnKeyDown(this, key, shift);
  }
}

void KGLViewport::KeyUp(int& key, unsigned shift) {
  if (key == 32 && spaceHeld_) {
    spaceHeld_ = false;
  }
  if (OnKeyUp) {
    OnKeyUp(this, key, shift);
  }
}

void KGLViewport::FillMouseInfo(KMouseInfo& info, int x, int y) const {
  info.x = x;
  info.y = y;
  const int halfWidth = ClientWidth() / 2;
  const int halfHeight = ClientHeight() / 2;
  // A view less than 2 pixels across has no half to divide by: 0 there.
  info.Position.x = halfWidth != 0 ? static_cast<float>(double(x - halfWidth) / halfWidth) : 0.0f;
  info.Position.y =
      halfHeight != 0 ? static_cast<float>(double(y - halfHeight) / -halfHeight) : 0.0f;
  info.AspectPosition = KPoint(info.Position.x * aspect_, info.Position.y, info.Position.z);
}

void KGLViewport::GetProjectionInfo(KProjectionInfo& info) const {
  if (viewMode_ == ViewModeCamera) {
    KMatrix projected = projectionMatrix_;
    projected.Multiply(cameraViewMatrix_);
    info.ProjectedViewMatrixUnscaled = projected;
    info.ProjectedViewMatrix = projected;
    info.ViewMatrixUnscaled = cameraViewMatrix_;
    info.ViewMatrix = cameraViewMatrix_;
    info.Eye = EyeOf(info.ViewMatrix);
    KMatrix alternate = projectionMatrix_;
    alternate.Multiply(secondCameraMatrix_);
    info.AltProjectedViewMatrixUnscaled = alternate;
    info.AltProjectedViewMatrix = alternate;
    info.AltViewMatrixUnscaled = secondCameraMatrix_;
    info.AltViewMatrix = secondCameraMatrix_;
    info.AltEye = EyeOf(secondCameraMatrix_);
    info.ViewAngles = KPoint(0, 0, 0);
    info.Pan = KVector();
    info.Zoom = 1.0f;
  } else {
    info.ViewMatrixUnscaled = FreeModelView(false);
    info.ViewMatrix = FreeModelView(true);
    KMatrix projected = projectionMatrix_;
    projected.Multiply(info.ViewMatrixUnscaled);
    info.ProjectedViewMatrixUnscaled = projected;
    projected = projectionMatrix_;
    projected.Multiply(info.ViewMatrix);
    info.ProjectedViewMatrix = projected;
    info.Eye = EyeOf(info.ViewMatrix);
    info.AltViewMatrix = info.ViewMatrix;
    info.AltViewMatrixUnscaled = info.ViewMatrixUnscaled;
    info.AltProjectedViewMatrix = info.ProjectedViewMatrix;
    info.AltProjectedViewMatrixUnscaled = info.ProjectedViewMatrixUnscaled;
    info.AltEye = info.Eye;
    KRotate angles;
    viewRotation_.GetRotation(angles);
    info.ViewAngles = angles;
    info.Pan = pan_;
    info.Zoom = zoom_;
  }
  info.Scale = zoom_;
  switch (viewMode_) {
    case ViewModePerspective:
      info.ProjectionKind = KProjectionInfo::KindPerspective;
      info.Scale = zoom_ / fovFactor_;
      info.HalfFovTangent = static_cast<float>(std::tan(fov_ * Pi / 360.0));
      break;
    case ViewModeCamera:
      info.ProjectionKind = KProjectionInfo::KindCamera;
      info.Scale = zoom_ / fovFactor_;
      info.HalfFovTangent = static_cast<float>(std::tan(cameraFov_ * Pi / 360.0));
      break;
    default: {
      info.HalfFovTangent = 0.0f;
      static const int Kinds[] = {KProjectionInfo::KindFront, KProjectionInfo::KindBack,
                                  KProjectionInfo::KindLeft,  KProjectionInfo::KindRight,
                                  KProjectionInfo::KindTop,   KProjectionInfo::KindBottom};
      info.ProjectionKind =
          IsSideView(viewMode_) ? Kinds[viewMode_ - ViewModeFront] : KProjectionInfo::KindUser;
      break;
    }
  }
  info.Width = ClientWidth();
  info.Height = ClientHeight();
}

unsigned KGLViewport::Pick(int x, int y) {
  if (!contextReady_ || !MakeCurrent()) {
    return 0;
  }
  pickPoint_ = KPoint2(x, y);
  std::memset(selectionBuffer_, 0, sizeof(selectionBuffer_));
  glSelectBuffer(SelectionBufferSize, selectionBuffer_);
  glRenderMode(GL_SELECT);
  picking_ = true;
  glInitNames();
  glPushName(0);

  const int w = ClientWidth();
  const int h = ClientHeight();
  aspect_ = h != 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
  glViewport(0, 0, DeviceWidth(), DeviceHeight());
  // The framebuffer is not cleared: selection records no pixels, and the
  // view keeps showing its last frame.
  glDisable(GL_CULL_FACE);

  if (OnBeforeRender) {
    OnBeforeRender(this);
  }
  ApplyViewRotation();
  SetViewProjection();

  glEnable(GL_LIGHTING);
  glPushAttrib(GL_LIST_BIT);
  glListBase(fontListBase_ - 32);
  if (OnRender) {
    OnRender(this);
  }
  glPopAttrib();

  picking_ = false;
  const GLint hits = glRenderMode(GL_RENDER);
  if (hits <= 0) {
    return 0;  // no hit, or more hits than the buffer holds
  }
  GLuint best = UINT_MAX;
  unsigned name = 0;
  for (GLint i = 0; i < hits && 4 * (i + 1) <= SelectionBufferSize; ++i) {
    const GLuint* record = selectionBuffer_ + 4 * i;
    if (record[0] != 1) {
      return 0;
    }
    // The nearest object by its nearest depth; the earlier on ties.
    if (record[1] < best) {
      best = record[1];
      name = record[3];
    }
  }
  return name;
}
