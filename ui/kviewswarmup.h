#pragma once

#include <atomic>
#include <memory>

#include "mesh/kglviewport.h"

class KVertexBuffer;

// The views' first frames and what a first import adds to them, drawn
// small and out of sight in the run's one context (KGLSharedContext, lent
// to a thread of its own while the window is built), so that the driver
// has compiled the programs they draw with before a view needs them; a
// software rasteriser otherwise compiles them at the first frame of the
// start and at the first frame after an import, while the user waits.
//
// Each step is a whole frame of a view in the perspective mode, active,
// with its rotation circle, border, title bar (a caption and the view's
// name in points) and the rendering region, drawn as the views draw it,
// with the scene's part as the scene draws it: an empty scene (the grid),
// then a smooth lit mesh of the solid fill added, its selection frame, and
// the move manipulator. It draws into a framebuffer of its own the format
// of the views', with font lists and a vertex buffer of its own, all freed
// before it ends, and it leaves every state of the context as it found it:
// what stays is the driver's compiled state and the surfaces' shader
// programs, which are the run's (KShaderPrograms) whoever builds them
// first. It touches no data of the views' thread.
class KViewsWarmUp : public KGLViewport {
 public:
  static constexpr int StepCount = 4;
  static constexpr int FrameWidth = 256;
  static constexpr int FrameHeight = 128;

  KViewsWarmUp();
  ~KViewsWarmUp() override;

  // Draws the steps not drawn yet in the current context, until stop is
  // set before one; true once all have been drawn. A step that cannot be
  // drawn (no framebuffer) ends the warm-up: true, and nothing drawn.
  bool Draw(const std::atomic<bool>& stop);
  int StepsDrawn() const { return next_; }

 protected:
  int ClientWidth() const override { return FrameWidth; }
  int ClientHeight() const override { return FrameHeight; }
  bool HasFocus() const override { return true; }
  void TakeFocus() override {}
  void Invalidate() override {}
  void Repaint() override {}
  // The framebuffer is bound for the whole warm-up.
  bool MakeCurrent() override { return true; }
  void SwapBuffers() override {}
  KPoint2 GetCursorScreenPosition() const override { return KPoint2(); }
  void SetCursorScreenPosition(int, int) override {}
  void ShowCursor(bool) override {}
  // The title font's lists as the views' are made (a point list a
  // character, its colour and 3D position a vertex), of one point each.
  GLuint BuildFontLists() override;
  GLuint BuildPointFontLists() override;

 private:
  // The frames of the steps from next_ on, into the bound framebuffer.
  void DrawSteps(const std::atomic<bool>& stop);
  // The scene's part of the frame of step_.
  void DrawScene();
  void DrawMesh();

  int next_ = 0;
  int step_ = 0;
  std::unique_ptr<KVertexBuffer> mesh_;
};
