#pragma once

#include <QOpenGLWidget>

#include "mesh/kglviewport.h"

// The viewport control: a widget with an OpenGL context of the run's one
// share group, hosting the viewport of the scene (camera, frame, overlays,
// navigation, picking; mesh/kglviewport.h). It turns the window system's
// paint, mouse, wheel, key and focus events into the viewport's operations
// and lends it the cursor and the bitmap font.
//
// Qt creates the context when the view is first shown; InitializeContext
// then tells whether the view can draw. A view whose context cannot share
// with the other views is refused (logged) and never drawn, so it can never
// draw with another group's buffers, textures or programs.
class KGLWindow : public QOpenGLWidget, public KGLViewport {
 public:
  explicit KGLWindow(QWidget* owner = nullptr);
  ~KGLWindow() override;

  // True once the view's context exists, shares with the other views and
  // has its GL state set up.
  bool InitializeContext();

 protected:
  void initializeGL() override;
  void paintGL() override;
  void resizeGL(int width, int height) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

  int ClientWidth() const override { return width(); }
  int ClientHeight() const override { return height(); }
  bool HasFocus() const override { return hasFocus(); }
  void TakeFocus() override;
  void Invalidate() override { update(); }
  void Repaint() override { repaint(); }
  bool MakeCurrent() override;
  void SwapBuffers() override {}
  KPoint2 GetCursorScreenPosition() const override;
  void SetCursorScreenPosition(int x, int y) override;
  void ShowCursor(bool visible) override;
  GLuint BuildFontLists() override;

 private:
  void CleanUp();
  bool refused_ = false;
  // Inside the window system's resize, which draws the view at once.
  bool resizing_ = false;
};
