#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "mesh/kglviewport.h"

class QOpenGLFramebufferObject;

// The viewport control: a widget hosting the viewport of the scene (camera,
// frame, overlays, navigation, picking; mesh/kglviewport.h). It turns the
// window system's paint, mouse, wheel, key and focus events into the
// viewport's operations and lends it the cursor and the bitmap font.
//
// Every view draws with the run's one context (KGLSharedContext), into a
// framebuffer of its own the size of the view in the screen's pixels (its
// size times the device pixel ratio), and shows the picture it read back
// from it; sizes and mouse positions stay Qt's logical pixels. A paint
// draws the frame again only when something asked for a new one (the
// viewport's invalidation, Redraw, a new size, the view shown again);
// otherwise it shows the last picture. Without the context the view is
// refused (logged) and never drawn.
class KGLWindow : public QWidget, public KGLViewport {
  Q_OBJECT

 public:
  explicit KGLWindow(QWidget* owner = nullptr);
  ~KGLWindow() override;

  // True once the run's context exists and this view has its GL state set
  // up; makes them at the first call.
  bool InitializeContext();

  // Draws the frame now and returns it; a null image where the view cannot
  // draw.
  QImage grabFramebuffer();

  // Asks for a new frame at the next paint.
  void Redraw();
  // Asks for a new frame, to be painted once first has been put on the
  // screen: the paint is asked for on the turn of the event loop after
  // first's next paint, or at once where first is not shown. A paint that
  // comes before draws the new frame then.
  void RedrawAfter(KGLWindow& first);

  // Makes the run's context current with this view's framebuffer bound (at
  // the view's size); false where the view cannot draw.
  bool MakeCurrent() override;

 signals:
  // A frame of the view was painted on the window.
  void frameSwapped();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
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
  double PixelRatio() const override;
  int DeviceWidth() const override;
  int DeviceHeight() const override;
  bool HasFocus() const override { return hasFocus(); }
  void TakeFocus() override;
  void Invalidate() override { Redraw(); }
  void Repaint() override;
  void SwapBuffers() override {}
  KPoint2 GetCursorScreenPosition() const override;
  void SetCursorScreenPosition(int x, int y) override;
  void ShowCursor(bool visible) override;
  GLuint BuildFontLists() override;
  GLuint BuildPointFontLists() override;

 private:
  // Draws the frame into the view's framebuffer and reads it into
  // picture_; false where the view cannot draw.
  bool Render();
  // Paint, then the frame read back into picture_; false where there is no
  // room for the picture.
  bool DrawAndRead();
  // Room a frame has at a memory limit.
  static constexpr std::int64_t FrameRoom = std::int64_t{32} << 20;
  // The framebuffer's size: the view's in device pixels, at least 1 by 1.
  QSize FrameSize() const;
  void CleanUp();

  // Asks the views waiting for this one's paint for theirs.
  void HandOnPaint();

  bool refused_ = false;
  // The views whose paints wait for this one's (RedrawAfter).
  std::vector<QPointer<KGLWindow>> followers_;
  // A new frame was asked for since picture_ was drawn.
  bool stale_ = true;
  std::unique_ptr<QOpenGLFramebufferObject> frame_;
  QImage picture_;
};
