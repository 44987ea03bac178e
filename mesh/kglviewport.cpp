#include "mesh/kglviewport.h"

#include <GL/glu.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "core/koptions.h"
#include "core/kvector2.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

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
  static const char* const names[] = {"PERSPECTIVE", "CAMERA", "FRONT", "BACK", "LEFT", "RIGHT", "TOP", "BOTTOM"};
  return mode >= 0 && mode <= 7 ? names[mode] : "USER";
}

int KGLViewport::GetCircleRadiusFor(int width, int height) {
  const int m = width < height ? width : height;
  return (m - m / 4) / 2;
}

bool KGLViewport::GetRenderingRegion(int clientWidth, int clientHeight, int frameWidth, int frameHeight, int& left,
                                     int& top, int& right, int& bottom) {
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
  const GLfloat lightPosition[4] = {0, 0, 100, 0};
  const GLfloat lightAmbient[4] = {0, 0, 0, 0};
  glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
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
  if (fontListBase == 0) {
    fontListBase = BuildFontLists();
  }
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.01f);
  pendingRotation = KVector(-80, 0, -10);
  contextReady = true;
  return true;
}

void KGLViewport::DeleteFontLists() {
  if (fontListBase != 0) {
    glDeleteLists(fontListBase, 96);
    fontListBase = 0;
  }
}

void KGLViewport::Paint() {
  if (!contextReady || !MakeCurrent()) {
    return;
  }
  if (OnBeforeRender) {
    OnBeforeRender(this);
  }
  const int w = ClientWidth();
  const int h = ClientHeight();
  aspect = h != 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
  glViewport(0, 0, w, h);
  if (GetOptions().useBackgroundSceneColor) {
    glClearColor(backgroundColor.r, backgroundColor.g, backgroundColor.b, 0.0f);
  } else {
    glClearColor(0.55f, 0.55f, 0.55f, 0.0f);
  }
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  OverlayProjection();
  DrawRotationCircle();
  ApplyViewRotation();
  SetViewProjection();

  glEnable(GL_LIGHTING);
  DrawTripod();

  glPushAttrib(GL_LIST_BIT);
  glListBase(fontListBase - 32);
  if (OnRender) {
    OnRender(this);
  }
  glPopAttrib();

  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  SetViewProjection();

  OverlayProjection();
  DrawBorder();
  DrawCaptions();
  if (GetOptions().showRenderingRegion) {
    DrawRenderingRegion();
  }
  SwapBuffers();
}

void KGLViewport::SetActive(bool value) {
  if (active != value) {
    active = value;
    Repaint();
  }
}

void KGLViewport::SetViewMode(int mode) {
  viewMode = mode;
  Preset preset;
  if (GetPreset(mode, preset)) {
    zoom = 1.0f;
    pan = KVector();
    viewRotation.LoadIdentity();
    pendingRotation = KVector(preset.x, preset.y, preset.z);
    ApplyViewRotation();
  }
  viewMode = mode;
  UpdateViewName();
  Invalidate();
}

void KGLViewport::ResetView() {
  zoom = 1.0f;
  pan = KVector();
  pendingRotation = KVector(-80, 0, -10);
  viewRotation.LoadIdentity();
  ApplyViewRotation();
}

void KGLViewport::SetFrameSize(int width, int height) {
  if (width != frameWidth || height != frameHeight) {
    frameWidth = width;
    frameHeight = height;
    Invalidate();
  }
}

void KGLViewport::SetCameraView(const KMatrix& view, const KMatrix& second, float cameraFieldOfView) {
  cameraViewMatrix = view;
  secondCameraMatrix = second;
  cameraFov = cameraFieldOfView;
}

void KGLViewport::GetViewState(KRotate& angles, KVector& panOut, float& zoomOut, int& modeOut) const {
  viewRotation.GetRotation(angles);
  panOut = pan;
  zoomOut = zoom;
  modeOut = viewMode;
}

void KGLViewport::SetViewState(int mode, const KRotate& angles, const KVector& panIn, float zoomIn) {
  viewRotation.LoadIdentity();
  viewRotation.RotateZ(angles.z);
  viewRotation.RotateY(angles.y);
  viewRotation.RotateX(angles.x);
  pan = panIn;
  zoom = zoomIn;
  viewMode = mode;
  UpdateViewName();
  Invalidate();
}

void KGLViewport::SetClipPlanes(float nearValue, float farValue) {
  nearPlane = nearValue;
  farPlane = farValue;
}

void KGLViewport::SetNavigationMode(int mode) {
  navigationMode = mode;
  Invalidate();
}

void KGLViewport::ApplyViewRotation() {
  const bool pending = pendingRotation.x != 0.0f || pendingRotation.y != 0.0f || pendingRotation.z != 0.0f;
  if (pending && IsSideView(viewMode)) {
    viewMode = ViewModeUser;
    UpdateViewName();
    if (OnUpdateComponents) {
      OnUpdateComponents(this);
    }
  }
  // The new turn acts in view space, after the old rotation.
  KMatrix turn;
  turn.RotateX(pendingRotation.x);
  turn.RotateY(pendingRotation.y);
  turn.RotateZ(pendingRotation.z);
  turn.Multiply(viewRotation);
  viewRotation = turn;
  pendingRotation = KVector();
}

KMatrix KGLViewport::FreeModelView(bool withZoom) const {
  KMatrix m;
  m.Translate(0, 0, -10);
  m.Multiply(viewRotation);
  m.Translate(pan.x, pan.y, pan.z);
  if (withZoom) {
    m.Scale(zoom, zoom, zoom);
  }
  return m;
}

void KGLViewport::BeginProjection() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const int w = ClientWidth();
  const int h = ClientHeight();
  if (picking) {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    gluPickMatrix(pickPoint.x, h - pickPoint.y, 1, 1, viewport);
  }
  // A view without height keeps its last aspect.
  if (h != 0) {
    aspect = static_cast<float>(w) / static_cast<float>(h);
  }
}

void KGLViewport::EndProjection() {
  // The stored projection is the view's own; a pick's narrowed projection
  // must not reach GetProjectionInfo after the pick.
  if (!picking) {
    glGetDoublev(GL_PROJECTION_MATRIX, projectionMatrix.e);
  }
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void KGLViewport::OrthoProjection() {
  BeginProjection();
  glOrtho(-aspect, aspect, -1, 1, nearPlane, farPlane);
  EndProjection();
}

void KGLViewport::PerspectiveProjection(float fieldOfView) {
  BeginProjection();
  gluPerspective(fieldOfView, aspect, nearPlane, farPlane);
  fovFactor = fieldOfView / 11.0f;
  EndProjection();
}

void KGLViewport::SetViewProjection() {
  if (viewMode == ViewModeCamera) {
    PerspectiveProjection(cameraFov);
    glLoadMatrixd(cameraViewMatrix.e);
    return;
  }
  if (viewMode == ViewModePerspective) {
    PerspectiveProjection(fov);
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
  if (navigationMode != NavigationRotate) {
    return;
  }
  const int w = ClientWidth();
  const int h = ClientHeight();
  const int r = GetCircleRadiusFor(w, h);
  circleRadius = static_cast<float>(r);
  glLineWidth(1.0f);
  glColor4f(0.8f, 0.8f, 0.8f, 0.8f);
  glBegin(GL_LINES);
  for (int a = 0; a < 360; a += 10) {
    const double a0 = a * Pi / 180.0;
    const double a1 = (a + 10) * Pi / 180.0;
    glVertex2d(w / 2 + r * std::sin(a0), h / 2 + r * std::cos(a0));
    glVertex2d(w / 2 + r * std::sin(a1), h / 2 + r * std::cos(a1));
  }
  glEnd();
}

void KGLViewport::DrawBorder() {
  const int w = ClientWidth();
  const int h = ClientHeight();
  if (active) {
    glColor4f(1, 1, 1, 1);
  } else {
    glColor4f(0, 0, 0, 1);
  }
  glBegin(GL_LINE_STRIP);
  glVertex2i(0, 0);
  glVertex2i(w - 1, 0);
  glVertex2i(w - 1, h - 1);
  glVertex2i(0, h - 1);
  glVertex2i(0, 0);
  glEnd();
}

void KGLViewport::DrawText(int x, int y, const std::string& text) {
  if (fontListBase == 0 || text.empty()) {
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
  glRasterPos2i(x, y);
  glPushAttrib(GL_LIST_BIT);
  glListBase(fontListBase - 32);
  glCallLists(static_cast<GLsizei>(shown.size()), GL_UNSIGNED_BYTE, shown.data());
  glPopAttrib();
}

void KGLViewport::DrawCaptions() {
  const int w = ClientWidth();
  glColor4f(1, 1, 1, 1);
  if (!caption.empty()) {
    DrawText(10, 16, caption);
  }
  DrawText(w - 100, 16, viewName);
  glColor4f(0, 0, 0, 0.3f);
  glBegin(GL_TRIANGLES);
  glVertex2i(0, 0);
  glVertex2i(w, 0);
  glVertex2i(w, 22);
  glVertex2i(0, 0);
  glVertex2i(w, 22);
  glVertex2i(0, 22);
  glEnd();
}

void KGLViewport::DrawRenderingRegion() {
  const int w = ClientWidth();
  const int h = ClientHeight();
  int left, top, right, bottom;
  if (!GetRenderingRegion(w, h, frameWidth, frameHeight, left, top, right, bottom)) {
    return;
  }
  glLineWidth(1.0f);
  glColor4f(0, 0, 0, 0.8f);
  glBegin(GL_LINES);
  glVertex2i(left, top);
  glVertex2i(right, top);
  glVertex2i(right, top);
  glVertex2i(right, bottom);
  glVertex2i(right, bottom);
  glVertex2i(left, bottom);
  glVertex2i(left, bottom);
  glVertex2i(left, top);
  glEnd();
  // Veil the area outside the region: four bands between the client's
  // corners and the region's.
  const int outer[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  const int inner[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  glColor4f(0.1f, 0.1f, 0.1f, 0.2f);
  glBegin(GL_TRIANGLES);
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    glVertex2i(outer[i][0], outer[i][1]);
    glVertex2i(outer[j][0], outer[j][1]);
    glVertex2i(inner[j][0], inner[j][1]);
    glVertex2i(outer[i][0], outer[i][1]);
    glVertex2i(inner[j][0], inner[j][1]);
    glVertex2i(inner[i][0], inner[i][1]);
  }
  glEnd();
}

void KGLViewport::DrawTripod() {
  const float s = viewMode == ViewModePerspective ? 0.2f * fovFactor : 0.2f;
  glLineWidth(2.0f);
  glPushMatrix();
  glLoadIdentity();
  glTranslatef(-10 * s, -4 * s, 0);
  glMultMatrixd(viewRotation.e);
  GLUquadric* quadric = gluNewQuadric();
  if (quadric != nullptr) {
    struct Axis {
      float color[4];
      float scale[3];
      float angle;
      float axis[3];
    };
    const Axis axes[3] = {
        {{0.4f, 0.4f, 1.0f, 1.0f}, {0.5f, 0.9f, 0.9f}, 90, {0, 1, 0}},
        {{1.0f, 0.8f, 0.0f, 1.0f}, {0.9f, 0.5f, 0.9f}, 90, {-1, 0, 0}},
        {{1.0f, 0.0f, 0.0f, 1.0f}, {0.9f, 0.9f, 0.5f}, 0, {0, 0, 1}},
    };
    for (const Axis& a : axes) {
      glPushMatrix();
      glColor4fv(a.color);
      glScalef(a.scale[0], a.scale[1], a.scale[2]);
      if (a.angle != 0) {
        glRotatef(a.angle, a.axis[0], a.axis[1], a.axis[2]);
      }
      gluQuadricOrientation(quadric, GLU_INSIDE);
      gluDisk(quadric, 0, 0.01 * s, 32, 32);
      gluQuadricOrientation(quadric, GLU_OUTSIDE);
      gluCylinder(quadric, 0.01 * s, 0.01 * s, 0.4 * s, 32, 32);
      glTranslatef(0, 0, 0.4f * s);
      gluCylinder(quadric, 0.03 * s, 0, 0.1 * s, 32, 32);
      gluQuadricOrientation(quadric, GLU_INSIDE);
      gluDisk(quadric, 0.01 * s, 0.03 * s, 32, 32);
      gluQuadricOrientation(quadric, GLU_OUTSIDE);
      glPopMatrix();
    }
    gluDeleteQuadric(quadric);
  }
  glPopMatrix();
}

void KGLViewport::MouseDown(KMouseButton button, unsigned shift, int x, int y) {
  if (swallowNextPress) {
    swallowNextPress = false;
    return;
  }
  const bool wasActive = active;
  if (!HasFocus()) {
    TakeFocus();
  }
  if (!wasActive) {
    return;
  }
  if (spaceHeld) {
    pinnedCursorPosition = GetCursorScreenPosition();
    ShowCursor(false);
    cursorHidden = true;
    return;
  }
  if (OnHandledMouseDown) {
    bool handled = false;
    OnHandledMouseDown(this, button, shift, x, y, handled);
    if (handled) {
      return;
    }
  }
  if ((shift & KShift::Left) != 0 && viewMode != ViewModeCamera) {
    dragging = true;
    lastPoint = KPoint2(x, y);
    pressPoint = KPoint2(x, y);
    pressCursorPosition = GetCursorScreenPosition();
    sizeAtPress = KPoint2(ClientWidth(), ClientHeight());
    if (navigationMode == NavigationRotate) {
      const KVector2 fromCentre(x - ClientWidth() / 2, y - ClientHeight() / 2);
      tumble = fromCentre.Length() < circleRadius;
    }
  }
}

void KGLViewport::MovePan(const KMouseInfo& from, const KMouseInfo& to, const KProjectionInfo& projection) {
  const float depth = KPoint(0, 0, 0).Transform(projection.ProjectedViewMatrix).z;
  KMatrix inverse = projection.ProjectedViewMatrixUnscaled;
  if (!inverse.Invert()) {
    return;
  }
  const KPoint p0 = KPoint(from.Position.x, from.Position.y, depth).Transform(inverse);
  const KPoint p1 = KPoint(to.Position.x, to.Position.y, depth).Transform(inverse);
  pan.x -= p0.x - p1.x;
  pan.y -= p0.y - p1.y;
  pan.z -= p0.z - p1.z;
}

void KGLViewport::RecenterCursor() {
  const KPoint2 c = GetCursorScreenPosition();
  const KVector2 moved(c.x - pressCursorPosition.x, c.y - pressCursorPosition.y);
  if (moved.Length() > 200.0f) {
    lastPoint = pressPoint;
    SetCursorScreenPosition(pressCursorPosition.x, pressCursorPosition.y);
  }
}

void KGLViewport::MouseMove(unsigned shift, int x, int y) {
  if ((shift & KShift::Left) == 0 || sizeAtPress != KPoint2(ClientWidth(), ClientHeight())) {
    dragging = false;
  }
  if (!active) {
    dragging = false;
    return;
  }
  if (cursorHidden) {
    const KPoint2 c = GetCursorScreenPosition();
    KProjectionInfo projection;
    GetProjectionInfo(projection);
    KMouseInfo from;
    KMouseInfo to;
    FillMouseInfo(from, pinnedCursorPosition.x, pinnedCursorPosition.y);
    FillMouseInfo(to, c.x, c.y);
    MovePan(from, to, projection);
    if (c != pinnedCursorPosition) {
      SetCursorScreenPosition(pinnedCursorPosition.x, pinnedCursorPosition.y);
      Repaint();
    }
    Invalidate();
  } else if (dragging) {
    switch (navigationMode) {
      case NavigationRotate:
        if (tumble) {
          pendingRotation.x = static_cast<float>(y - lastPoint.y);
          pendingRotation.y = static_cast<float>(x - lastPoint.x);
        } else {
          const int cx = ClientWidth() / 2;
          const int cy = ClientHeight() / 2;
          const float before = KVector2(lastPoint.x - cx, lastPoint.y - cy).GetAngle();
          const float after = KVector2(x - cx, y - cy).GetAngle();
          pendingRotation.z = before - after;
        }
        break;
      case NavigationScale: {
        KMouseInfo from;
        KMouseInfo to;
        FillMouseInfo(from, lastPoint.x, lastPoint.y);
        FillMouseInfo(to, x, y);
        zoom += from.Position.y - to.Position.y;
        if (zoom < 0.01f) {
          zoom = 0.01f;
        }
        break;
      }
      case NavigationMove: {
        KProjectionInfo projection;
        GetProjectionInfo(projection);
        KMouseInfo from;
        KMouseInfo to;
        FillMouseInfo(from, lastPoint.x, lastPoint.y);
        FillMouseInfo(to, x, y);
        MovePan(from, to, projection);
        break;
      }
      default:
        break;
    }
    lastPoint = KPoint2(x, y);
    RecenterCursor();
    Invalidate();
  }
  if (OnMouseMove) {
    OnMouseMove(this, shift, x, y);
  }
}

void KGLViewport::MouseUp(KMouseButton button, unsigned shift, int x, int y) {
  dragging = false;
  if (!HasFocus()) {
    return;
  }
  if (cursorHidden) {
    ShowCursor(true);
    cursorHidden = false;
  }
  if (OnMouseUp) {
    OnMouseUp(this, button, shift, x, y);
  }
}

void KGLViewport::DblClick() {
  swallowNextPress = true;
  if (OnDblClick) {
    OnDblClick(this);
  }
}

bool KGLViewport::DoMouseWheel(unsigned, int delta, int, int) {
  if (viewMode != ViewModeCamera) {
    zoom = zoom + zoom * 0.1f * static_cast<float>(delta / 120);
    if (zoom < 0.01f) {
      zoom = 0.01f;
    }
    Invalidate();
  }
  return true;
}

void KGLViewport::KeyDown(int& key, unsigned shift) {
  if (key == 32 && !spaceHeld) {
    spaceHeld = true;
  }
  if (OnKeyDown) {
    OnKeyDown(this, key, shift);
  }
}

void KGLViewport::KeyUp(int& key, unsigned shift) {
  if (key == 32 && spaceHeld) {
    spaceHeld = false;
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
  info.Position.y = halfHeight != 0 ? static_cast<float>(double(y - halfHeight) / -halfHeight) : 0.0f;
  info.AspectPosition = KPoint(info.Position.x * aspect, info.Position.y, info.Position.z);
}

void KGLViewport::GetProjectionInfo(KProjectionInfo& info) const {
  if (viewMode == ViewModeCamera) {
    KMatrix projected = projectionMatrix;
    projected.Multiply(cameraViewMatrix);
    info.ProjectedViewMatrixUnscaled = projected;
    info.ProjectedViewMatrix = projected;
    info.ViewMatrixUnscaled = cameraViewMatrix;
    info.ViewMatrix = cameraViewMatrix;
    info.Eye = EyeOf(info.ViewMatrix);
    KMatrix alternate = projectionMatrix;
    alternate.Multiply(secondCameraMatrix);
    info.AltProjectedViewMatrixUnscaled = alternate;
    info.AltProjectedViewMatrix = alternate;
    info.AltViewMatrixUnscaled = secondCameraMatrix;
    info.AltViewMatrix = secondCameraMatrix;
    info.AltEye = EyeOf(secondCameraMatrix);
    info.ViewAngles = KPoint(0, 0, 0);
    info.Pan = KVector();
    info.Zoom = 1.0f;
  } else {
    info.ViewMatrixUnscaled = FreeModelView(false);
    info.ViewMatrix = FreeModelView(true);
    KMatrix projected = projectionMatrix;
    projected.Multiply(info.ViewMatrixUnscaled);
    info.ProjectedViewMatrixUnscaled = projected;
    projected = projectionMatrix;
    projected.Multiply(info.ViewMatrix);
    info.ProjectedViewMatrix = projected;
    info.Eye = EyeOf(info.ViewMatrix);
    info.AltViewMatrix = info.ViewMatrix;
    info.AltViewMatrixUnscaled = info.ViewMatrixUnscaled;
    info.AltProjectedViewMatrix = info.ProjectedViewMatrix;
    info.AltProjectedViewMatrixUnscaled = info.ProjectedViewMatrixUnscaled;
    info.AltEye = info.Eye;
    KRotate angles;
    viewRotation.GetRotation(angles);
    info.ViewAngles = angles;
    info.Pan = pan;
    info.Zoom = zoom;
  }
  info.Scale = zoom;
  switch (viewMode) {
    case ViewModePerspective:
      info.ProjectionKind = KProjectionInfo::KindPerspective;
      info.Scale = zoom / fovFactor;
      info.HalfFovTangent = static_cast<float>(std::tan(fov * Pi / 360.0));
      break;
    case ViewModeCamera:
      info.ProjectionKind = KProjectionInfo::KindCamera;
      info.Scale = zoom / fovFactor;
      info.HalfFovTangent = static_cast<float>(std::tan(cameraFov * Pi / 360.0));
      break;
    default: {
      info.HalfFovTangent = 0.0f;
      static const int kinds[] = {KProjectionInfo::KindFront, KProjectionInfo::KindBack,  KProjectionInfo::KindLeft,
                                  KProjectionInfo::KindRight, KProjectionInfo::KindTop,   KProjectionInfo::KindBottom};
      info.ProjectionKind = IsSideView(viewMode) ? kinds[viewMode - ViewModeFront] : KProjectionInfo::KindUser;
      break;
    }
  }
  info.Width = ClientWidth();
  info.Height = ClientHeight();
}

unsigned KGLViewport::Pick(int x, int y) {
  if (!contextReady || !MakeCurrent()) {
    return 0;
  }
  pickPoint = KPoint2(x, y);
  std::memset(selectionBuffer, 0, sizeof(selectionBuffer));
  glSelectBuffer(SelectionBufferSize, selectionBuffer);
  glRenderMode(GL_SELECT);
  picking = true;
  glInitNames();
  glPushName(0);

  const int w = ClientWidth();
  const int h = ClientHeight();
  aspect = h != 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
  glViewport(0, 0, w, h);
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
  glListBase(fontListBase - 32);
  if (OnRender) {
    OnRender(this);
  }
  glPopAttrib();

  picking = false;
  const GLint hits = glRenderMode(GL_RENDER);
  if (hits <= 0) {
    return 0;  // no hit, or more hits than the buffer holds
  }
  GLuint best = UINT_MAX;
  unsigned name = 0;
  for (GLint i = 0; i < hits && 4 * (i + 1) <= SelectionBufferSize; ++i) {
    const GLuint* record = selectionBuffer + 4 * i;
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
