#pragma once

#include <array>
#include <string>

#include "core/kmousebutton.h"
#include "core/kprojectioninfo.h"

class KControlsContainer;
class KDownImageButton;
class KGLViewport;
class KGLWindow;
class KMainWindowHost;
class KPanel;
class KScene;
class QMenu;
class QObject;

// The main window's four views: their panel and layout (four, or the active
// one alone), their callbacks into the scene (drawing, the status line, the
// mouse and the Delete key), the view buttons of the tool strip with their
// commands (navigation, view modes, four views, grid, wireframe, the
// cameras pop-up), and the views' cameras kept in the document.
class KViewsPanel {
 public:
  explicit KViewsPanel(KMainWindowHost& host);

  // The view buttons after the transform tools, the cameras pop-up, and
  // the views in the panel's client area (above what the panel already
  // holds at its bottom).
  void AddToolButtons(KControlsContainer* strip);
  void Create(KPanel* panel);
  // Binds the navigation, view mode, four views, grid and wireframe
  // actions and the cameras pop-up.
  void Bind();
  // Takes every view's callbacks away (shutdown).
  void Detach();
  // After the window was shown: true when every view got its OpenGL
  // context; false (logged) otherwise.
  bool CheckViews();

  const std::array<KGLWindow*, 4>& Windows() const { return views_; }
  KGLWindow* Active() const { return activeView_; }
  bool FourViews() const { return fourViews_; }
  bool ShowGrid() const { return showGrid_; }
  void SetFourViews(bool on);
  void LayoutViews();
  // Repaints the four views in four-view mode, else the active one; the
  // other three are painted on the turn of the event loop after the
  // active one (KGLWindow::RedrawAfter).
  void RedrawViews();
  // Four views, the first active in perspective, the others front, left
  // and top.
  void ResetViews();
  // The scene's frame size and clip planes into every view.
  void FollowSceneFrame();
  // Camera view enabled while the scene has a camera; a view in camera
  // mode without one goes back to perspective.
  void UpdateCameraViewAction();
  // Fills the cameras pop-up with the scene's cameras, the active one
  // checked; each item carries its camera's id.
  void CamerasPopup();
  // The four views' cameras, the active view and the four-view flag into the
  // scene (before a save), and back out of it (after a load).
  void StoreViewports();
  void RestoreViewports();

  // The text of the active view's title bar.
  static std::string FormatStatusLine(int visibleFaces, int faces, int visibleVertices,
                                      int vertices, int frame, int totalFrames,
                                      const std::string& text);

 private:
  // The second, third and fourth views in front, left and top mode, laid
  // out and repainted.
  void ShowSideViews();
  KGLWindow* ViewOf(KGLViewport* sender) const;
  // What a view's event draws or acts on: the scene, the view and its
  // projection; no scene when there is none or the viewport is none of the views.
  struct ViewEvent {
    KScene* scene = nullptr;
    KGLWindow* view = nullptr;
    KProjectionInfo projection;
  };
  ViewEvent EventOf(KGLViewport* sender) const;
  void Enter(KGLViewport* sender);
  void BeforeRender(KGLViewport* sender);
  void Render(KGLViewport* sender);
  void MouseAction(KGLViewport* sender, KMouseButton button, unsigned shift, int x, int y,
                   bool& handled);
  void MouseMove(KGLViewport* sender, unsigned shift, int x, int y);
  void MouseUp(KGLViewport* sender, KMouseButton button, unsigned shift, int x, int y);
  void KeyDown(KGLViewport* sender, int& key, unsigned shift);
  void DblClick(KGLViewport* sender);
  void UpdateComponents();
  void NavigationExecute(KDownImageButton* button, int mode);
  void ViewModeExecute(int mode);
  void FourViewsExecute();
  // Makes the item's camera the active one (an undo step).
  void CameraMenuItemClick(QObject* sender);

  KMainWindowHost& host_;
  KPanel* panel_ = nullptr;
  KPanel* pnlViewArea_ = nullptr;
  std::array<KGLWindow*, 4> views_{};
  KGLWindow* activeView_ = nullptr;
  bool fourViews_ = false;
  bool showGrid_ = true;
  bool mouseDownInView_ = false;
  KDownImageButton* btnMoveView_ = nullptr;
  KDownImageButton* btnRotateView_ = nullptr;
  KDownImageButton* btnScaleView_ = nullptr;
  KDownImageButton* btnFourViews_ = nullptr;
  KDownImageButton* btnCameraView_ = nullptr;
  // Perspective, camera, front, back, left, right, top, bottom: the order
  // of the view modes.
  std::array<KDownImageButton*, 8> modeButtons_{};
  QMenu* pmCameras_ = nullptr;
};
