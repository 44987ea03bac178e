#pragma once

#include <GL/gl.h>

#include <functional>
#include <string>

#include "core/kcolor.h"
#include "core/kmatrix.h"
#include "core/kmouseinfo.h"
#include "core/kpoint2.h"
#include "core/kprojectioninfo.h"
#include "core/krotate.h"
#include "core/kvector.h"

// The view modes of a viewport, with the name shown in its title bar.
enum KViewMode {
  ViewModePerspective = 0,
  ViewModeCamera = 1,
  ViewModeFront = 2,
  ViewModeBack = 3,
  ViewModeLeft = 4,
  ViewModeRight = 5,
  ViewModeTop = 6,
  ViewModeBottom = 7,
  ViewModeUser = 8,
};

enum KNavigationMode {
  NavigationRotate = 1,
  NavigationMove = 2,
  NavigationScale = 3,
};

// The shift state of an input event: modifier keys and held buttons.
namespace KShift {
constexpr unsigned Shift = 1;
constexpr unsigned Alt = 2;
constexpr unsigned Ctrl = 4;
constexpr unsigned Left = 8;
constexpr unsigned Right = 16;
constexpr unsigned Middle = 32;
constexpr unsigned Double = 64;
}  // namespace KShift

enum class KMouseButton { Left, Right, Middle };

// One view of the scene: its camera (view mode, rotation, pan, zoom, clip
// planes, field of view), the projection of its mode, the frame it paints
// around the owner's drawing (OnBeforeRender, then OnRender inside the
// view's projection), its overlays, the mouse and wheel navigation and
// picking in GL selection mode.
//
// This is the window-system-free part of the viewport control: the window,
// its GL context, the cursor and the delivery of events belong to the host
// (the platform layer's KGLWindow), which implements the virtual operations
// at the end and forwards its events to the input operations.
class KGLViewport {
 public:
  static constexpr int SelectionBufferSize = 1536;

  KGLViewport();
  virtual ~KGLViewport();
  KGLViewport(const KGLViewport&) = delete;
  KGLViewport& operator=(const KGLViewport&) = delete;

  // Events. The owner draws the scene in OnRender and pushes its camera and
  // texts in OnBeforeRender; OnUpdateComponents tells it that the view mode
  // changed by itself (a rotated side view became USER).
  std::function<void(KGLViewport*)> OnRender;
  std::function<void(KGLViewport*)> OnBeforeRender;
  std::function<void(KGLViewport*)> OnUpdateComponents;
  std::function<void(KGLViewport*, KMouseButton, unsigned shift, int x, int y, bool& handled)> OnHandledMouseDown;
  std::function<void(KGLViewport*, unsigned shift, int x, int y)> OnMouseMove;
  std::function<void(KGLViewport*, KMouseButton, unsigned shift, int x, int y)> OnMouseUp;
  std::function<void(KGLViewport*)> OnDblClick;
  std::function<void(KGLViewport*, int& key, unsigned shift)> OnKeyDown;
  std::function<void(KGLViewport*, int& key, unsigned shift)> OnKeyUp;
  // The view took or lost the keyboard focus; a typed character.
  std::function<void(KGLViewport*)> OnEnter;
  std::function<void(KGLViewport*)> OnExit;
  std::function<void(KGLViewport*, char& key)> OnKeyPress;

  // Sets the GL state every later draw relies on, in this view's context,
  // which must be current; builds the bitmap font. Until it has succeeded
  // the view paints nothing.
  bool SetUpContext();
  bool IsContextReady() const { return contextReady; }

  // The whole frame; nothing before the context is ready or when it cannot
  // be made current.
  void Paint();

  void SetActive(bool value);
  bool IsActive() const { return active; }
  void SetBackgroundColor(const KColor& color) { backgroundColor = color; }
  void SetCaption(const std::string& text) { caption = text; }
  const std::string& GetCaption() const { return caption; }
  void SetViewMode(int mode);
  int GetViewMode() const { return viewMode; }
  const std::string& GetViewName() const { return viewName; }
  void ResetView();
  void SetFrameSize(int width, int height);
  void SetCameraView(const KMatrix& view, const KMatrix& second, float fov);
  void GetViewState(KRotate& angles, KVector& panOut, float& zoomOut, int& modeOut) const;
  void SetViewState(int mode, const KRotate& angles, const KVector& panIn, float zoomIn);
  void SetClipPlanes(float nearPlane, float farPlane);
  void SetNavigationMode(int mode);
  int GetNavigationMode() const { return navigationMode; }

  // Input, forwarded by the host. Each ends in the owner's event, as
  // described at each.
  void MouseDown(KMouseButton button, unsigned shift, int x, int y);
  void MouseMove(unsigned shift, int x, int y);
  void MouseUp(KMouseButton button, unsigned shift, int x, int y);
  void DblClick();
  bool DoMouseWheel(unsigned shift, int delta, int x, int y);
  void KeyDown(int& key, unsigned shift);
  void KeyUp(int& key, unsigned shift);
  // The view took the keyboard focus.
  void FocusGained() {
    if (OnEnter) {
      OnEnter(this);
    }
  }
  // The view lost the keyboard focus: a drag ends.
  void FocusLost() {
    dragging = false;
    if (OnExit) {
      OnExit(this);
    }
  }
  // A typed character of the Western code page.
  void KeyPress(char& key) {
    if (OnKeyPress) {
      OnKeyPress(this, key);
    }
  }

  // The GL name of the nearest object drawn at the client point, 0 for none.
  unsigned Pick(int x, int y);
  void FillMouseInfo(KMouseInfo& info, int x, int y) const;
  void GetProjectionInfo(KProjectionInfo& info) const;

  // State, for the owner and the tests.
  float GetZoom() const { return zoom; }
  const KVector& GetPan() const { return pan; }
  const KMatrix& GetViewRotation() const { return viewRotation; }
  const KVector& GetPendingRotation() const { return pendingRotation; }
  const KMatrix& GetProjectionMatrix() const { return projectionMatrix; }
  float GetAspect() const { return aspect; }
  float GetCircleRadius() const { return circleRadius; }
  bool IsDragging() const { return dragging; }
  bool IsCursorHidden() const { return cursorHidden; }
  float GetFov() const { return fov; }
  float GetFovFactor() const { return fovFactor; }
  GLuint GetFontListBase() const { return fontListBase; }

  // The name of a view mode ("USER" for values outside 0 to 7).
  static const char* GetViewModeName(int mode);
  // The rendering region: the frame of the published movie as tall as the
  // view, centred, with the movie's aspect. False when the frame has no
  // height.
  static bool GetRenderingRegion(int clientWidth, int clientHeight, int frameWidth, int frameHeight, int& left,
                                 int& top, int& right, int& bottom);
  // The radius of the rotation circle of a client area.
  static int GetCircleRadiusFor(int width, int height);

 protected:
  // The host: client size, focus, repainting, this view's context, the
  // screen cursor, the bitmap font.
  virtual int ClientWidth() const = 0;
  virtual int ClientHeight() const = 0;
  virtual bool HasFocus() const = 0;
  virtual void TakeFocus() = 0;
  virtual void Invalidate() = 0;
  virtual void Repaint() = 0;
  virtual bool MakeCurrent() = 0;
  virtual void SwapBuffers() = 0;
  virtual KPoint2 GetCursorScreenPosition() const = 0;
  virtual void SetCursorScreenPosition(int x, int y) = 0;
  virtual void ShowCursor(bool visible) = 0;
  // Builds 96 display lists for the characters 32 to 127 in the current
  // context and returns the first name; 0 without a font.
  virtual GLuint BuildFontLists() { return 0; }

  // The destructor of the host calls it with its context current.
  void DeleteFontLists();

 private:
  void UpdateViewName() { viewName = GetViewModeName(viewMode); }
  void ApplyViewRotation();
  KMatrix FreeModelView(bool withZoom) const;
  void SetViewProjection();
  void OrthoProjection();
  void PerspectiveProjection(float fieldOfView);
  void BeginProjection();
  void EndProjection();
  void OverlayProjection();
  void DrawRotationCircle();
  void DrawBorder();
  void DrawCaptions();
  void DrawRenderingRegion();
  void DrawTripod();
  void DrawText(int x, int y, const std::string& text);
  void MovePan(const KMouseInfo& from, const KMouseInfo& to, const KProjectionInfo& projection);
  void RecenterCursor();

  float aspect = 1.0f;
  bool contextReady = false;
  bool active = false;
  bool tumble = false;
  bool dragging = false;
  KPoint2 lastPoint;
  KPoint2 pressCursorPosition;
  KPoint2 sizeAtPress;
  KPoint2 pressPoint;
  float circleRadius = 0.0f;
  KVector pendingRotation;
  KMatrix projectionMatrix;
  KMatrix viewRotation;
  KMatrix cameraViewMatrix;
  KMatrix secondCameraMatrix;
  float zoom = 1.0f;
  KVector pan;
  float nearPlane = 0.0f;
  float farPlane = 0.0f;
  int navigationMode = NavigationRotate;
  int viewMode = ViewModePerspective;
  GLuint fontListBase = 0;
  std::string caption;
  std::string viewName = "PERSPECTIVE";
  int frameWidth = 640;
  int frameHeight = 300;
  float cameraFov = 0.0f;
  float fov = 30.0f;
  float fovFactor = 1.0f;
  bool swallowNextPress = false;
  bool spaceHeld = false;
  bool cursorHidden = false;
  KPoint2 pinnedCursorPosition;
  GLuint selectionBuffer[SelectionBufferSize] = {};
  KPoint2 pickPoint;
  bool picking = false;
  KColor backgroundColor;
};
