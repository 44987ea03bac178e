#pragma once

#include <QImage>
#include <cstdint>
#include <string>

#include "core/kpoint2.h"
#include "core/kwheelsteps.h"
#include "objects/kimage.h"
#include "platform/kbitmap.h"
#include "platform/kcontrol.h"
#include "primitives/kshape2editor.h"

class KCanvas;
class KScrollBar;
class KShape2;

// What a press of the left button does in the profile editor.
enum class KShapeModelerMode { SelectPoints = 0, AddPoints = 1, RotatePoints = 2, ScalePoints = 3 };

// The editor of a 2D profile: a canvas of 200 x 200 scene units, in
// thousandths, centred on the profile's origin and shown at a whole number of
// thousandths a pixel (the step), with the unit grid, an optional reference
// picture behind the profile, the contours and their points, the creator's
// height handle, the selection box with its handles in the rotate and scale
// modes and the rubber band of a selection. The bars at the right and bottom
// edges scroll it; the space bar held with a press pans it; the wheel zooms
// by whole steps (seven notches a step; the smaller turns of a touchpad or
// a fine wheel add up to notches).
//
// Every edit goes through the profile's own methods, so each is recorded in
// its undo history; the control never owns the profile. OnShape2Change
// fires after every change the profile reports (a repaint alone, as after an
// edit refused for memory, is none) and after every drag that went through.
class KShapeModeler : public KControl, public KShape2Editor {
 public:
  // Thousandths a pixel, by zoom level / 7.
  static constexpr int StepTable[11] = {1, 2, 4, 5, 10, 20, 25, 40, 50, 100, 200};
  static constexpr int CanvasSize = 200000;
  // The largest picture the reference takes, by its header.
  static constexpr KImage::Limits ReferenceLimits{8192, std::uint64_t{8192} * 8192};

  explicit KShapeModeler(QObject* owner);
  ~KShapeModeler() override;

  // Detaches the profile shown so far and attaches the new one (or none).
  void SetShape(KShape2* shape);
  KShape2* Shape() const { return shape_; }

  void SetSelectPointsMode() { SetMode(KShapeModelerMode::SelectPoints); }
  void SetAddPointsMode() { SetMode(KShapeModelerMode::AddPoints); }
  void SetRotatePointsMode() { SetMode(KShapeModelerMode::RotatePoints); }
  void SetScalePointsMode() { SetMode(KShapeModelerMode::ScalePoints); }
  KShapeModelerMode Mode() const { return mode_; }

  // Reads a JPEG, PNG or BMP file as the reference picture. A file that is
  // none of them, is damaged or declares a picture over ReferenceLimits is
  // refused with a message, and the previous picture stays. Loading does
  // not switch the picture on.
  bool LoadReferenceBitmap(const std::string& fileName);
  void SetShowReferenceBitmap(bool show);
  bool ShowReferenceBitmap() const { return showReference_; }
  // The picture's size factor: one picture pixel covers zoom thousandths.
  void SetZoom(float zoom);
  float Zoom() const { return pictureZoom_; }
  const QImage& ReferenceBitmap() const { return reference_.Image(); }

  void DeleteSelectedPoints();

  // From the profile: repaints, then raises OnShape2Change.
  void ShapeChanged(KShape2* shape, int flags) override;
  // The profile goes: the editor shows none.
  void ShapeDestroyed(KShape2* shape) override;
  KNotifyEvent OnShape2Change;

  int ZoomLevel() const { return zoomLevel_; }
  int Step() const { return step_; }
  int GridSpacing() const { return gridSpacing_; }
  int ViewWidth() const { return viewWidth_; }
  int ViewHeight() const { return viewHeight_; }
  KScrollBar* HorizontalBar() const { return horizontalBar_; }
  KScrollBar* VerticalBar() const { return verticalBar_; }
  bool Dragging() const { return dragging_; }
  bool Panning() const { return panning_; }
  bool BandActive() const { return bandActive_; }

  // A profile position in view pixels at the bars' positions, and back.
  KPoint2 ToView(const KPoint2& p) const;
  KPoint2 ToProfile(int x, int y) const;

  // Lays the view out for the size and zoom level, keeping the canvas point
  // at the view's centre where it was.
  void Relayout();

 protected:
  void Paint(KCanvas& canvas) override;
  void MouseDown(KMouseButton button, int shift, int x, int y) override;
  void MouseMove(int shift, int x, int y) override;
  void MouseUp(KMouseButton button, int shift, int x, int y) override;
  bool MouseWheel(int delta, int shift, int x, int y) override;
  void KeyDown(int key, int shift) override;
  void KeyUp(int key, int shift) override;
  void DoExit() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SetMode(KShapeModelerMode mode);
  void DrawView(KCanvas& canvas);
  void DrawGrid(KCanvas& canvas, bool vertical);
  void DrawSelectionBox(KCanvas& canvas);
  // The hit flags of a press with the shift state, and its selection mode.
  int HitFlags(int shift, int& selectMode) const;
  void ApplyBand(int shift);
  void UpdateCursor(int x, int y, int shift);

  int viewWidth_ = 0;
  int viewHeight_ = 0;
  int gridSpacing_ = 0;
  int canvasPixelWidth_ = 0;
  int canvasPixelHeight_ = 0;
  int zoomLevel_ = 14;
  // The wheel's turns, a level a notch.
  KWheelSteps wheel_;
  int step_ = 4;
  int previousStep_ = 0;
  int previousViewWidth_ = 0;
  int previousViewHeight_ = 0;
  bool bandActive_ = false;
  KPoint2 bandStart_;
  KPoint2 bandEnd_;
  QImage view_;
  KBitmap band_;
  KScrollBar* horizontalBar_ = nullptr;
  KScrollBar* verticalBar_ = nullptr;
  KShape2* shape_ = nullptr;
  bool dragging_ = false;
  // The memory failures counted when the drag began: a drag whose rebuilds
  // ran out of memory says so once, when it ends (and the profile takes it
  // back).
  std::uint64_t dragFailures_ = 0;
  bool panKey_ = false;
  bool panning_ = false;
  KPoint2 panAnchor_;
  KShapeModelerMode mode_ = KShapeModelerMode::AddPoints;
  KBitmap reference_;
  float pictureZoom_ = 1.0f;
  bool showReference_ = false;
};
