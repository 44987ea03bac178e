#pragma once

#include <GL/gl.h>

#include <functional>
#include <string>

#include "core/kcolor.h"
#include "core/kmatrix.h"
#include "core/kmousebutton.h"
#include "core/kmouseinfo.h"
#include "core/kpoint2.h"
#include "core/kprojectioninfo.h"
#include "core/krotate.h"
#include "core/kvector.h"
#include "core/kwheelsteps.h"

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
  // The light every view sets up for the scene, in eye space: a directional
  // light from above and to the left of the viewer. Straight from the
  // viewer it would mirror off every face seen head-on, and those faces,
  // the rule in the axis views, would show the highlight's colour instead
  // of their own.
  static constexpr GLfloat ViewerLightPosition[4] = {-1.0f, 1.0f, 2.0f, 0.0f};
  // The axis tripod's size in pixels: its arrows are a quarter of it long,
  // its centre a third of it from the lower left corner.
  static constexpr float TripodSize = 120.0f;
  // The title bar: the view's name starts this many pixels from the right
  // edge, and the caption on its left ends at least this gap before it.
  static constexpr int CaptionNameWidth = 100;
  static constexpr int CaptionGap = 6;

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
  std::function<void(KGLViewport*, KMouseButton, unsigned shift, int x, int y, bool& handled)>
      OnHandledMouseDown;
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
  bool IsContextReady() const { return contextReady_; }

  // What a frame shows of the program's options: the scene's background
  // colour (else the views' grey) and the rendering region's frame.
  struct FrameOptions {
    bool sceneBackground = false;
    bool renderingRegion = true;
  };

  // The whole frame, with the program's options; nothing before the context
  // is ready or when it cannot be made current.
  void Paint();
  // The same with the options given.
  void Paint(const FrameOptions& options);

  void SetActive(bool value);
  bool IsActive() const { return active_; }
  void SetBackgroundColor(const KColor& color) { backgroundColor_ = color; }
  void SetCaption(const std::string& text) { caption_ = text; }
  const std::string& GetCaption() const { return caption_; }
  void SetViewMode(int mode);
  int GetViewMode() const { return viewMode_; }
  const std::string& GetViewName() const { return viewName_; }
  void ResetView();
  void SetFrameSize(int width, int height);
  int GetFrameWidth() const { return frameWidth_; }
  int GetFrameHeight() const { return frameHeight_; }
  void SetCameraView(const KMatrix& view, const KMatrix& second, float fieldOfView);
  void GetViewState(KRotate& angles, KVector& panOut, float& zoomOut, int& modeOut) const;
  void SetViewState(int mode, const KRotate& angles, const KVector& panIn, float zoomIn);
  // Stored as given. A far plane that is not beyond the near one would make
  // a projection of no depth, so the projections then put it ClipPlaneGap
  // beyond the near plane.
  void SetClipPlanes(float nearValue, float farValue);
  static constexpr double ClipPlaneGap = 0.001;
  static double ProjectionFar(float nearValue, float farValue);
  float GetNearPlane() const { return nearPlane_; }
  float GetFarPlane() const { return farPlane_; }
  void SetNavigationMode(int mode);
  int GetNavigationMode() const { return navigationMode_; }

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
    dragging_ = false;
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
  float GetZoom() const { return zoom_; }
  const KVector& GetPan() const { return pan_; }
  const KMatrix& GetViewRotation() const { return viewRotation_; }
  const KVector& GetPendingRotation() const { return pendingRotation_; }
  const KMatrix& GetProjectionMatrix() const { return projectionMatrix_; }
  float GetAspect() const { return aspect_; }
  float GetCircleRadius() const { return circleRadius_; }
  bool IsDragging() const { return dragging_; }
  bool IsCursorHidden() const { return cursorHidden_; }
  float GetFov() const { return fov_; }
  float GetFovFactor() const { return fovFactor_; }
  GLuint GetFontListBase() const { return fontListBase_; }

  // The name of a view mode ("USER" for values outside 0 to 7).
  static const char* GetViewModeName(int mode);
  // The rendering region: the frame of the published movie as tall as the
  // view, centred, with the movie's aspect. False when the frame has no
  // height.
  static bool GetRenderingRegion(int clientWidth, int clientHeight, int frameWidth, int frameHeight,
                                 int& left, int& top, int& right, int& bottom);
  // The radius of the rotation circle of a client area.
  static int GetCircleRadiusFor(int width, int height);

 protected:
  // The host: client size, focus, repainting, this view's context, the
  // screen cursor, the bitmap font.
  virtual int ClientWidth() const = 0;
  virtual int ClientHeight() const = 0;
  // The screen's pixels to a client pixel (2 on a screen of twice the
  // density, 1.5, 1.25 ...) and the frame's size in the screen's pixels.
  // The client's sizes and the mouse positions stay client pixels: the
  // frame is drawn at the screen's pixels, picking turns a position into
  // them, and the title bar's font has the screen's size.
  virtual double PixelRatio() const { return 1.0; }
  virtual int DeviceWidth() const { return ClientWidth(); }
  virtual int DeviceHeight() const { return ClientHeight(); }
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
  // context, at the screen's size (PixelRatio), and returns the first name;
  // 0 without a font.
  virtual GLuint BuildFontLists() { return 0; }
  // The same characters as point lists that write from the model-view's
  // origin and move it on (KGLBitmapFont::BuildPoints); the title bar is
  // written with them where the host has them, else with the lists above.
  virtual GLuint BuildPointFontLists() { return 0; }

  // The destructor of the host calls it with its context current.
  void DeleteFontLists();

 private:
  void UpdateViewName() { viewName_ = GetViewModeName(viewMode_); }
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
  // The turn of the scene in the view, without its translation.
  KMatrix GetTripodRotation() const;
  void DrawText(int x, int y, const std::string& text);
  // The font lists again where the screen's scale changed since they were
  // taken (the window went to another screen).
  void UpdateFontLists();
  void MovePan(const KMouseInfo& from, const KMouseInfo& to, const KProjectionInfo& projection);
  void RecenterCursor();

  float aspect_ = 1.0f;
  bool contextReady_ = false;
  bool active_ = false;
  bool tumble_ = false;
  bool dragging_ = false;
  KPoint2 lastPoint_;
  KPoint2 pressCursorPosition_;
  KPoint2 sizeAtPress_;
  KPoint2 pressPoint_;
  float circleRadius_ = 0.0f;
  KVector pendingRotation_;
  KMatrix projectionMatrix_;
  KMatrix viewRotation_;
  KMatrix cameraViewMatrix_;
  KMatrix secondCameraMatrix_;
  float zoom_ = 1.0f;
  // The wheel's zoom: the notches' zoom, from which the part of a notch
  // turned so far is counted, and the zoom the wheel left (a zoom set
  // otherwise since then is where the wheel starts from).
  KWheelSteps wheel_;
  float wheelAnchor_ = 1.0f;
  float wheelZoom_ = 1.0f;
  KVector pan_;
  float nearPlane_ = 0.0f;
  float farPlane_ = 0.0f;
  int navigationMode_ = NavigationRotate;
  int viewMode_ = ViewModePerspective;
  GLuint fontListBase_ = 0;
  GLuint pointFontBase_ = 0;
  double fontRatio_ = 1.0;
  std::string caption_;
  std::string viewName_ = "PERSPECTIVE";
  int frameWidth_ = 640;
  int frameHeight_ = 300;
  float cameraFov_ = 0.0f;
  float fov_ = 30.0f;
  float fovFactor_ = 1.0f;
  bool swallowNextPress_ = false;
  bool spaceHeld_ = false;
  bool cursorHidden_ = false;
  KPoint2 pinnedCursorPosition_;
  GLuint selectionBuffer_[SelectionBufferSize] = {};
  KPoint2 pickPoint_;
  bool picking_ = false;
  KColor backgroundColor_;
};
