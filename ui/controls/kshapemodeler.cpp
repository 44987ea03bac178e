/*
 * An editor view for a two-dimensional profile: it draws the shape over a grid and an optional
 * reference picture, and turns mouse, wheel and keys into selection, dragging, point adding,
 * panning and zoom. Points live in profile units with the origin at the middle of a square canvas;
 * step_ says how many units one pixel covers, and the two scroll bars hold the view's offset in
 * canvas pixels. Relayout derives the pixel measures that drawing and hit testing share, so it has
 * to run after a change of size or step. Shape and view point at each other, and both links are
 * cut when either goes away.
 */
#include "ui/controls/kshapemodeler.h"

#include <QCursor>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "core/klog.h"
#include "core/kmemory.h"
#include "core/kobject.h"
#include "platform/kcanvas.h"
#include "platform/kcursor.h"
#include "platform/kprompter.h"
#include "primitives/kgeometryresourceextrudecreator.h"
#include "primitives/kshape2.h"
#include "primitives/kshape2layer.h"
#include "ui/controls/kpictures.h"
#include "ui/controls/kscrollbar.h"

namespace {

// Red sits in the lowest byte: Rgb(255, 149, 20) gives 0x1495FF. A QRgb holds red in bits 16 to 23
// instead, so such a colour goes through KCanvas::ToRgb before it reaches a QImage.
constexpr std::uint32_t Rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) |
         (static_cast<std::uint32_t>(b) << 16);
}

constexpr std::uint32_t BackgroundColor = Rgb(141, 141, 141);
constexpr std::uint32_t OriginLineColor = Rgb(0, 0, 0);
constexpr std::uint32_t HalfTenLineColor = Rgb(204, 204, 204);
constexpr std::uint32_t GridLineColor = Rgb(170, 170, 170);
constexpr std::uint32_t ContourColor = Rgb(255, 255, 255);
constexpr std::uint32_t HeightHandleColor = Rgb(255, 149, 20);
constexpr std::uint32_t SelectedPointColor = Rgb(255, 0, 0);
constexpr std::uint32_t ActiveEndColor = Rgb(128, 0, 128);
constexpr std::uint32_t PointColor = Rgb(252, 206, 7);
constexpr std::uint32_t BoxColor = Rgb(64, 64, 64);
constexpr std::uint32_t HandleColor = Rgb(0, 0, 0);
constexpr std::uint32_t FrameColor = Rgb(102, 102, 102);
constexpr std::uint32_t BandColor = Rgb(176, 176, 176);

// The dashed pen: 18 pixels drawn, 6 left out, along our own line walk.
void DashedLine(KCanvas& canvas, const KPoint2& from, const KPoint2& to) {
  const std::vector<QPoint> pixels = KCanvas::LinePixels(from.x, from.y, to.x, to.y);
  for (size_t i = 0; i < pixels.size(); ++i) {
    // Indexes 0 to 17 are drawn, 18 to 23 skipped, and 24 starts the next dash. The count begins
    // anew with each call, so each side of a box starts with a dash.
    if (i % 24 < 18) canvas.SetPixel(pixels[i].x(), pixels[i].y(), canvas.PenColor());
  }
}

// A square of 4 x 4 pixels about p in the brush colour.
void Dot(KCanvas& canvas, int x, int y) { canvas.FillRect({x - 2, y - 2, x + 2, y + 2}); }

// Opening at the end lets tellg give the size before the buffer is made. A failed allocation or a
// short read returns false; an empty file counts as read and leaves no bytes.
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& bytes) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return false;
  const std::streamoff size = file.tellg();
  if (size < 0 || !file.seekg(0)) return false;
  if (!TryAllocate([&] { bytes.resize(static_cast<std::size_t>(size)); })) return false;
  return static_cast<bool>(file.read(reinterpret_cast<char*>(bytes.data()), size));
}

// The decoded picture as an opaque image of the controls; null when the
// memory cannot be had.
QImage ToImage(const KImage& image) {
  QImage result(static_cast<int>(image.Width()), static_cast<int>(image.Height()),
                QImage::Format_RGB32);
  if (result.isNull()) return result;
  const unsigned channels = image.Channels();
  for (unsigned y = 0; y < image.Height(); ++y) {
    // Rows are found by RowBytes, not by width times channels, so padding at a row's end does no
    // harm.
    const unsigned char* row = image.Pixels() + image.RowBytes() * y;
    auto* out = reinterpret_cast<QRgb*>(result.scanLine(static_cast<int>(y)));
    for (unsigned x = 0; x < image.Width(); ++x) {
      // The step is the picture's own channel count, so with 4 channels pixel 10 starts at byte
      // 40. The first three bytes are taken as red, green and blue, which needs at least three
      // channels; a fourth is ignored.
      const unsigned char* p = row + static_cast<std::size_t>(x) * channels;
      out[x] = qRgb(p[0], p[1], p[2]);
    }
  }
  return result;
}

}  // namespace

KShapeModeler::KShapeModeler(QObject* owner) : KControl(owner) {
  SetTabStop(true);
  // Without tracking, Qt reports moves only while a button is down, and the cursor could not
  // change as the pointer hovers over a handle.
  setMouseTracking(true);
  horizontalBar_ = new KScrollBar(this);
  horizontalBar_->SetKind(KScrollBarKind::Horizontal);
  horizontalBar_->SetAlign(KAlign::Bottom);
  verticalBar_ = new KScrollBar(this);
  verticalBar_->SetKind(KScrollBarKind::Vertical);
  verticalBar_->SetAlign(KAlign::Right);
  for (KScrollBar* bar : {horizontalBar_, verticalBar_}) {
    // Min and Max both at 0 also mark a bar that has not been laid out yet: Relayout then centres
    // the view instead of keeping an old position.
    bar->SetMin(0);
    bar->SetMax(0);
    bar->SetPos(0);
    bar->OnChange = [this](KControl*) { Invalidate(); };
  }
  // The bottom bar stops short by the width of the right one, which leaves the corner between them
  // free.
  KMargins margins{0, 0, verticalBar_->Width(), 0};
  horizontalBar_->SetMargins(margins);
  KAlignment::SetAlignWithMargins(horizontalBar_, true);
  verticalBar_->SetMargins({0, 0, 0, 0});
  KAlignment::SetAlignWithMargins(verticalBar_, true);

  // A single pixel is enough, because DrawView stretches it over the whole selection band.
  QImage band(1, 1, QImage::Format_RGB32);
  if (!band.isNull()) band.setPixel(0, 0, KCanvas::ToRgb(BandColor));
  band_.SetImage(band);
  setCursor(KPictures::Cursor(KPictures::ArrowCursor));
}

KShapeModeler::~KShapeModeler() {
  // The shape is not deleted, only told to forget this view, so that it does not notify a control
  // that is gone.
  if (shape_ != nullptr) shape_->SetModeler(nullptr);
}

void KShapeModeler::SetShape(KShape2* shape) {
  // Detaching comes before attaching, so setting the same shape again still ends with it attached.
  // A drag in progress is dropped, as it belonged to the former shape.
  if (shape_ != nullptr) shape_->SetModeler(nullptr);
  shape_ = shape;
  dragging_ = false;
  if (shape_ != nullptr) shape_->SetModeler(this);
  Invalidate();
}

void KShapeModeler::SetMode(KShapeModelerMode mode) {
  mode_ = mode;
  Invalidate();
}

bool KShapeModeler::LoadReferenceBitmap(const std::string& fileName) {
  std::vector<unsigned char> bytes;
  KImage image;
  bool read = ReadWholeFile(fileName, bytes);
  bool decoded = false;
  if (read) {
    // The decoders are tried in turn and the first success ends the chain; the file's extension
    // plays no part.
    decoded = KImage::DecodeJpeg(bytes.data(), bytes.size(), ReferenceLimits, image) ==
                  KImage::Result::Decoded ||
              KImage::DecodePng(bytes.data(), bytes.size(), ReferenceLimits, image) ==
                  KImage::Result::Decoded ||
              KImage::ReadBmp(bytes.data(), bytes.size(), ReferenceLimits, image) ==
                  KImage::Result::Decoded;
  }
  QImage picture;
  if (decoded) picture = ToImage(image);
  // One test covers three failures: an unreadable file, an undecodable picture and no memory for
  // the image. The former reference picture stays in place in each case.
  if (picture.isNull()) {
    WriteErrorLog("KShapeModeler::LoadReferenceBitmap %s: %s", read ? "not loaded" : "not read",
                  fileName.c_str());
    ShowError((read ? "The picture could not be loaded (JPEG, PNG or BMP of 24 or 32 bits "
                      "expected):\n"
                    : "The file could not be read:\n") +
                  fileName,
              this);
    return false;
  }
  reference_.SetImage(std::move(picture));
  Invalidate();
  return true;
}

void KShapeModeler::SetShowReferenceBitmap(bool show) {
  showReference_ = show;
  Invalidate();
}

void KShapeModeler::SetZoom(float zoom) {
  // This scales the reference picture only; the zoom of the view itself comes from the wheel
  // through zoomLevel_.
  pictureZoom_ = zoom;
  Invalidate();
}

void KShapeModeler::DeleteSelectedPoints() {
  if (shape_ != nullptr) TellIfOutOfMemory([this] { shape_->DeleteSelectePoints(); }, this);
}

void KShapeModeler::ShapeChanged(KShape2*, int flags) {
  update();
  // A repaint alone (an edit refused for memory) changed nothing.
  if (OnShape2Change && flags != NotifyRedraw) OnShape2Change(this);
}

void KShapeModeler::ShapeDestroyed(KShape2* shape) {
  // A notice from a shape that is no longer shown must not clear the current one. The pointer is
  // simply dropped here, without a call back into the dying shape.
  if (shape != shape_) return;
  shape_ = nullptr;
  dragging_ = false;
  Invalidate();
}

// With step_ 10, a canvas 1000 pixels wide and the bar at 300, a point at x = 207 lands on 20 +
// 500 - 300 = 220. The division drops the remainder, so points less than a step apart can share a
// pixel.
KPoint2 KShapeModeler::ToView(const KPoint2& p) const {
  return {p.x / step_ + canvasPixelWidth_ / 2 - horizontalBar_->Pos(),
          p.y / step_ + canvasPixelHeight_ / 2 - verticalBar_->Pos()};
}

// The inverse of ToView, to the nearest step only: pixel 220 in the same setting gives (220 + 300
// - 500) * 10 = 200. The sum is done in long long so that the product cannot overflow an int.
KPoint2 KShapeModeler::ToProfile(int x, int y) const {
  const long long px =
      (static_cast<long long>(x) + horizontalBar_->Pos() - canvasPixelWidth_ / 2) * step_;
  const long long py =
      (static_cast<long long>(y) + verticalBar_->Pos() - canvasPixelHeight_ / 2) * step_;
  return {KPoint2::Truncate(static_cast<double>(px)), KPoint2::Truncate(static_cast<double>(py))};
}

void KShapeModeler::resizeEvent(QResizeEvent* event) {
  KControl::resizeEvent(event);
  // The bars must have their new places first, since Relayout subtracts their sizes from the view.
  KAlignment::Realign(this);
  Relayout();
}

void KShapeModeler::Relayout() {
  // This has to be asked before SetMax below changes the range that serves as the marker.
  const bool centreH = horizontalBar_->Min() == 0 && horizontalBar_->Max() == 0;
  const bool centreV = verticalBar_->Min() == 0 && verticalBar_->Max() == 0;
  // Seven wheel levels share one table entry: levels 14 to 20 all use entry 2.
  step_ = StepTable[std::clamp(zoomLevel_ / 7, 0, 10)];
  canvasPixelWidth_ = CanvasSize / step_;
  canvasPixelHeight_ = CanvasSize / step_;
  gridSpacing_ = 1000 / step_;
  viewWidth_ = std::max(0, Width() - verticalBar_->Width());
  viewHeight_ = std::max(0, Height() - horizontalBar_->Height());
  // The positions are saved before SetMax, which may clamp them to the new range.
  const int oldH = horizontalBar_->Pos();
  const int oldV = verticalBar_->Pos();
  // The bars' positions are set here without their change event.
  const KNotifyEvent hChange = std::move(horizontalBar_->OnChange);
  const KNotifyEvent vChange = std::move(verticalBar_->OnChange);
  horizontalBar_->OnChange = nullptr;
  verticalBar_->OnChange = nullptr;
  // SetMax can fire OnChange when it clamps, while SetPos never does, so this is the call for
  // which the handlers were taken off.
  horizontalBar_->SetMax(canvasPixelWidth_ - viewWidth_);
  verticalBar_->SetMax(canvasPixelHeight_ - viewHeight_);
  auto keep = [this](int old, int previousView, int view) {
    if (previousStep_ == 0) return 0;
    // The middle of the old view is rescaled to the new step and becomes the middle again.
    // Position 100 in a 400 pixel view going from step 10 to 5 gives (100 + 200) * 10 / 5 = 600,
    // less 200, so 400. SetPos then clamps the result to the bar's range.
    const long long centre =
        (static_cast<long long>(old) + previousView / 2) * previousStep_ / step_;
    return static_cast<int>(std::clamp<long long>(centre - view / 2, 0, CanvasSize));
  };
  horizontalBar_->SetPos(centreH ? horizontalBar_->Max() / 2
                                 : keep(oldH, previousViewWidth_, viewWidth_));
  verticalBar_->SetPos(centreV ? verticalBar_->Max() / 2
                               : keep(oldV, previousViewHeight_, viewHeight_));
  horizontalBar_->OnChange = hChange;
  verticalBar_->OnChange = vChange;
  // These describe the layout just made and are the starting point of the next call, so they may
  // change only after both positions are set.
  previousStep_ = step_;
  previousViewWidth_ = viewWidth_;
  previousViewHeight_ = viewHeight_;
  Invalidate();
}

void KShapeModeler::Paint(KCanvas& canvas) {
  canvas.SetBrushColor(BackgroundColor);
  canvas.FillRect({0, 0, Width(), Height()});
  if (viewWidth_ <= 0 || viewHeight_ <= 0) return;
  // The off-screen image is kept between paints and made anew only when the view's size changes.
  // If it cannot be had, the plain background stays.
  if (view_.width() != viewWidth_ || view_.height() != viewHeight_) {
    view_ = QImage(viewWidth_, viewHeight_, QImage::Format_RGB32);
  }
  if (view_.isNull()) return;
  {
    // The inner scope ends this canvas before the image is wrapped and drawn to the control.
    KCanvas viewCanvas(&view_);
    DrawView(viewCanvas);
  }
  canvas.Draw(0, 0, KBitmap(view_));
}

void KShapeModeler::DrawGrid(KCanvas& canvas, bool vertical) {
  const int pos = vertical ? horizontalBar_->Pos() : verticalBar_->Pos();
  const int canvasPixels = vertical ? canvasPixelWidth_ : canvasPixelHeight_;
  const int length = vertical ? viewWidth_ : viewHeight_;
  const int across = vertical ? viewHeight_ : viewWidth_;
  // A spacing of 0, as before the first layout or with a step above 1000, would divide by zero and
  // never advance the loop.
  if (gridSpacing_ <= 0) return;
  // This finds the first grid line at or after the view's edge. With spacing 100 and pos 250, v
  // starts at -150, two spacings are added, and the first line is at 50, which is canvas pixel
  // 300.
  int v = pos == 0 ? 0 : gridSpacing_ - pos;
  if (v < 0) v += (-v + gridSpacing_ - 1) / gridSpacing_ * gridSpacing_;
  for (; v < length; v += gridSpacing_) {
    const int b = v + pos;
    // The origin is tested first so that its colour wins. The lighter lines are counted from the
    // canvas edge, not from the origin: with spacing 100 they are at 500, 1500, 2500 and so on.
    if (b == canvasPixels / 2) {
      canvas.SetPenColor(OriginLineColor);
    } else if (b % (10 * gridSpacing_) == 5 * gridSpacing_) {
      canvas.SetPenColor(HalfTenLineColor);
    } else {
      canvas.SetPenColor(GridLineColor);
    }
    if (vertical) {
      canvas.MoveTo(v, 0);
      canvas.LineTo(v, across);
    } else {
      canvas.MoveTo(0, v);
      canvas.LineTo(across, v);
    }
  }
}

// Later steps cover earlier ones: picture, grid, contours, height handle, points, band, selection
// box, frame. The points get a second pass over the layers so that no contour or handle line runs
// across them.
void KShapeModeler::DrawView(KCanvas& canvas) {
  const int hpos = horizontalBar_->Pos();
  const int vpos = verticalBar_->Pos();
  canvas.SetBrushStyle(KCanvas::BrushStyle::Solid);
  canvas.SetCopyMode(KCanvas::CopyMode::Source);
  canvas.SetBrushColor(BackgroundColor);
  canvas.FillRect({0, 0, viewWidth_, viewHeight_});

  if (showReference_ && !reference_.IsEmpty()) {
    // One picture pixel covers one profile unit times the zoom: 800 pixels at step 10 and zoom 2
    // become 160. The picture is centred on the profile's origin.
    const int w = KPoint2::Truncate(static_cast<double>(reference_.Width()) / step_ * pictureZoom_);
    const int h =
        KPoint2::Truncate(static_cast<double>(reference_.Height()) / step_ * pictureZoom_);
    const int left = canvasPixelWidth_ / 2 - hpos - w / 2;
    const int top = canvasPixelHeight_ / 2 - vpos - h / 2;
    // A rectangle far outside the view is cut to it first, so that a large
    // zoom never asks for a huge stretch.
    if (w > 0 && h > 0 && left < viewWidth_ && top < viewHeight_ && left + w > 0 && top + h > 0) {
      canvas.StretchDraw({left, top, left + w, top + h}, reference_);
    }
  }

  DrawGrid(canvas, true);
  DrawGrid(canvas, false);

  if (shape_ != nullptr) {
    canvas.SetPenColor(ContourColor);
    for (const auto& layer : shape_->Layers) {
      const std::vector<KShape2Point>& points = layer->Points;
      if (points.empty()) continue;
      const KPoint2 first = ToView(points.front().Position);
      canvas.MoveTo(first.x, first.y);
      for (size_t i = 1; i < points.size(); ++i) {
        const KPoint2 p = ToView(points[i].Position);
        canvas.LineTo(p.x, p.y);
      }
      if (shape_->Flags.Closed) canvas.LineTo(first.x, first.y);
    }

    KPoint2 top;
    if (shape_->HasHeightHandle() && shape_->GetTopPoint(top)) {
      const KPoint2 p = ToView(top);
      // One unit of Height equals 1000 profile units, the distance between grid lines. A height of
      // 2.5 at step 10 puts the handle 250 pixels below the top point.
      const double d =
          static_cast<double>(shape_->Creator->GetParameters().Height) * 1000.0 / step_;
      canvas.SetPenColor(HeightHandleColor);
      canvas.SetBrushColor(HeightHandleColor);
      canvas.MoveTo(p.x, p.y);
      canvas.LineTo(p.x, KPoint2::Truncate(p.y + d));
      canvas.FillRect(
          {p.x - 2, KPoint2::Truncate(d + p.y - 2), p.x + 2, KPoint2::Truncate(d + p.y + 2)});
    }

    for (const auto& layer : shape_->Layers) {
      const std::vector<KShape2Point>& points = layer->Points;
      for (size_t i = 0; i < points.size(); ++i) {
        // Only an open profile has an active end, the last or the first point of each layer as
        // EndAtLast says. The selection colour takes precedence over it.
        const bool activeEnd =
            !shape_->Flags.Closed && (shape_->Flags.EndAtLast ? i + 1 == points.size() : i == 0);
        canvas.SetBrushColor(points[i].Selected ? SelectedPointColor
                             : activeEnd        ? ActiveEndColor
                                                : PointColor);
        const KPoint2 p = ToView(points[i].Position);
        Dot(canvas, p.x, p.y);
      }
    }
  }

  if (bandActive_) {
    const KRect band{std::min(bandStart_.x, bandEnd_.x), std::min(bandStart_.y, bandEnd_.y),
                     std::max(bandStart_.x, bandEnd_.x), std::max(bandStart_.y, bandEnd_.y)};
    // A band without width or height has nothing to tint, but its dashed outline is still drawn.
    if (band.Width() > 0 && band.Height() > 0) {
      // And darkens what lies below and keeps it visible: background 141 with band 176 gives 128,
      // and a grid line of 170 gives 160. Source mode is restored for the drawing that follows.
      canvas.SetCopyMode(KCanvas::CopyMode::And);
      canvas.StretchDraw(band, band_);
      canvas.SetCopyMode(KCanvas::CopyMode::Source);
    }
    canvas.SetPenColor(BoxColor);
    const KPoint2 corner1(bandEnd_.x, bandStart_.y);
    const KPoint2 corner2(bandStart_.x, bandEnd_.y);
    DashedLine(canvas, bandStart_, corner1);
    DashedLine(canvas, bandStart_, corner2);
    DashedLine(canvas, corner1, bandEnd_);
    DashedLine(canvas, corner2, bandEnd_);
  }

  DrawSelectionBox(canvas);

  canvas.SetBrushColor(FrameColor);
  canvas.FrameRect({0, 0, viewWidth_, viewHeight_});
}

void KShapeModeler::DrawSelectionBox(KCanvas& canvas) {
  if (shape_ == nullptr || !shape_->BoxValid) return;
  if (mode_ != KShapeModelerMode::RotatePoints && mode_ != KShapeModelerMode::ScalePoints) return;
  KPoint2 c[4];
  for (int i = 0; i < 4; ++i) c[i] = ToView(shape_->GetBoxHandle(i));
  canvas.SetPenColor(BoxColor);
  for (int i = 0; i < 4; ++i) DashedLine(canvas, c[i], c[(i + 1) % 4]);
  canvas.SetPenColor(HandleColor);
  canvas.SetBrushColor(HandleColor);
  // Handles 0 to 3 are the corners already converted for the outline; 4 to 7 exist only when
  // scaling.
  const int handles = mode_ == KShapeModelerMode::ScalePoints ? 8 : 4;
  for (int i = 0; i < handles; ++i) {
    const KPoint2 p = i < 4 ? c[i] : ToView(shape_->GetBoxHandle(i));
    Dot(canvas, p.x, p.y);
  }
}

// Shift is tested before Alt, so it wins when both are held. With either key only points can be
// hit, which keeps a selection click from grabbing the height or box handles.
int KShapeModeler::HitFlags(int shift, int& selectMode) const {
  if (shift & KShiftState::Shift) {
    selectMode = Shape2SelectAdd;
    return Shape2HitPoints;
  }
  if (shift & KShiftState::Alt) {
    selectMode = Shape2SelectRemove;
    return Shape2HitPoints;
  }
  selectMode = Shape2SelectReplace;
  int flags = Shape2HitPoints | Shape2HitHeight;
  if (mode_ == KShapeModelerMode::ScalePoints) flags |= Shape2HitBoxHandles;
  if (mode_ == KShapeModelerMode::RotatePoints) flags |= Shape2HitRotation;
  return flags;
}

void KShapeModeler::MouseDown(KMouseButton button, int shift, int x, int y) {
  setFocus(Qt::MouseFocusReason);
  // While space is held, a press of any button pans and never reaches the shape. The anchor is the
  // pointer's place, to which MouseMove keeps returning it.
  if (panKey_) {
    panAnchor_ = GetCursorPosition();
    panning_ = true;
    setCursor(Qt::BlankCursor);
    return;
  }
  const KPoint2 p = ToProfile(x, y);
  if (button == KMouseButton::Left && shape_ != nullptr) {
    int selectMode = Shape2SelectReplace;
    const int flags = HitFlags(shift, selectMode);
    // The reach is 4 screen pixels expressed in profile units, so handles are equally easy to hit
    // at every zoom.
    const int r = 4 * step_;
    bool selected = false;
    int kind = 0;
    if (shape_->HitTest(p, r, flags, selected, kind)) {
      // Pressing a point that is already selected would otherwise reduce the selection to it;
      // adding instead keeps the group together for the drag.
      if (kind == Shape2DragPoints && selected && selectMode == Shape2SelectReplace) {
        selectMode = Shape2SelectAdd;
      }
      // MouseUp compares this count with the one at the end to learn whether memory ran out during
      // the drag, so it is taken before SelectPoint.
      dragFailures_ = AllocationFailures();
      dragging_ = shape_->SelectPoint(p, r, flags, selectMode);
      Invalidate();
      return;
    }
    // A point is added only where the press hit nothing; otherwise the branch above has already
    // started a drag.
    if (mode_ == KShapeModelerMode::AddPoints) {
      shape_->DeselectAllPoints();
      TellIfOutOfMemory([&] { shape_->AddPoint(p); }, this);
      return;
    }
  }
  if (button == KMouseButton::Right ||
      (button == KMouseButton::Left && mode_ != KShapeModelerMode::AddPoints)) {
    bandActive_ = true;
    bandStart_ = bandEnd_ = KPoint2(x, y);
  }
}

void KShapeModeler::MouseMove(int shift, int x, int y) {
  if (dragging_ && shape_ != nullptr) {
    KPoint2 p = ToProfile(x, y);
    // The pointer may leave the view during a drag; the clamp keeps the target on the canvas.
    p.x = std::clamp(p.x, -CanvasSize / 2, CanvasSize / 2 - 1);
    p.y = std::clamp(p.y, -CanvasSize / 2, CanvasSize / 2 - 1);
    int bits = mode_ == KShapeModelerMode::ScalePoints    ? Shape2DragScale
               : mode_ == KShapeModelerMode::RotatePoints ? Shape2DragRotate
                                                          : 0;
    if (shift & KShiftState::Shift) bits |= Shape2DragConstrain;
    shape_->DragTo(p, bits);
    return;
  }
  if (bandActive_) {
    // If the button is found released here, the band is applied at once instead of following the
    // pointer on. Left does not count in AddPoints mode, where it never starts a band.
    const bool held = (shift & KShiftState::Right) ||
                      ((shift & KShiftState::Left) && mode_ != KShapeModelerMode::AddPoints);
    if (held) {
      bandEnd_ = KPoint2(x, y);
    } else {
      ApplyBand(shift);
    }
    update();
    return;
  }
  if (panning_) {
    const KPoint2 c = GetCursorPosition();
    // Moving the pointer from 500 to 490 adds 10 to the position, so the drawing follows it to the
    // left.
    horizontalBar_->SetPos(horizontalBar_->Pos() + panAnchor_.x - c.x);
    verticalBar_->SetPos(verticalBar_->Pos() + panAnchor_.y - c.y);
    if (c != panAnchor_) {
      // Putting the pointer back lets a pan continue past the screen's edge. The move this may
      // cause finds no difference and ends there. SetPos fires no OnChange, hence the explicit
      // update.
      SetCursorPosition(panAnchor_.x, panAnchor_.y);
      update();
    }
    return;
  }
  UpdateCursor(x, y, shift);
}

void KShapeModeler::UpdateCursor(int x, int y, int shift) {
  int id = KPictures::ArrowCursor;
  if (shape_ != nullptr) {
    int selectMode = 0;
    bool selected = false;
    int kind = 0;
    // The same reach and flags as in MouseDown, so the cursor shows what a press would grab.
    if (shape_->HitTest(ToProfile(x, y), 4 * step_, HitFlags(shift, selectMode), selected, kind)) {
      if (kind == Shape2DragPoints || kind == Shape2DragHeight) {
        id = KPictures::MoveCursor;
      } else if (mode_ != KShapeModelerMode::ScalePoints) {
        if (kind >= Shape2DragCorner0 && kind < Shape2DragSide0) {
          // This relies on the rotation cursors having consecutive ids in the order of the
          // corners.
          id = KPictures::RotateCursor + kind - Shape2DragCorner0;
        }
      } else if (kind == 3 || kind == 5) {
        id = KPictures::ResizeFallingCursor;
      } else if (kind == 4 || kind == 6) {
        id = KPictures::ResizeRisingCursor;
      } else if (kind == 7 || kind == 9) {
        id = KPictures::ResizeHorizontalCursor;
      } else if (kind == 8 || kind == 10) {
        id = KPictures::ResizeVerticalCursor;
      }
    }
  }
  setCursor(KPictures::Cursor(id));
}

void KShapeModeler::ApplyBand(int shift) {
  if (shape_ != nullptr) {
    // The corners are passed in the order of the drag, not sorted. The modifier keys count as they
    // are when the band ends, not when it began.
    const KPoint2 a = ToProfile(bandStart_.x, bandStart_.y);
    const KPoint2 b = ToProfile(bandEnd_.x, bandEnd_.y);
    const int mode = (shift & KShiftState::Shift) ? Shape2SelectAdd
                     : (shift & KShiftState::Alt) ? Shape2SelectRemove
                                                  : Shape2SelectReplace;
    shape_->SelectPoints(a.x, a.y, b.x, b.y, mode);
  }
  bandActive_ = false;
}

void KShapeModeler::MouseUp(KMouseButton, int shift, int x, int y) {
  if (panning_) {
    panning_ = false;
    UpdateCursor(x, y, shift);
  }
  if (dragging_ && shape_ != nullptr) {
    shape_->EndDrag();
    // The flag is cleared before the message or the handler runs, so neither finds a drag still in
    // progress.
    dragging_ = false;
    // A drag that ran out of memory was taken back whole: the profile and
    // the mesh are as it found them, and no step was recorded.
    if (AllocationFailures() != dragFailures_)
      ShowOutOfMemory(KMemoryShortage::Now(), this);
    else if (OnShape2Change)
      OnShape2Change(this);
  }
  dragging_ = false;
  if (bandActive_) {
    ApplyBand(shift);
    Invalidate();
  }
}

bool KShapeModeler::MouseWheel(int delta, int, int, int) {
  const int notches = wheel_.Add(static_cast<std::int16_t>(delta));
  if (notches == 0) return true;
  zoomLevel_ -= notches;
  if (zoomLevel_ <= 0) zoomLevel_ = 0;
  // Levels 64 to 69 still use entry 9 of the table; reaching 70 falls back to 63, so the wheel
  // never gets to the last entry that Relayout allows.
  if (zoomLevel_ >= 70) zoomLevel_ = 63;
  // The layout is renewed only on a multiple of 7, so single notches in between just count.
  if (zoomLevel_ % 7 == 0) {
    Relayout();
    update();
  }
  return true;
}

void KShapeModeler::KeyDown(int key, int) {
  if (key == Qt::Key_Space) {
    // The key only arms panning; a mouse press starts it. Releasing space does not stop a pan
    // under way, which lasts until MouseUp.
    panKey_ = true;
  } else if (key == Qt::Key_Delete) {
    DeleteSelectedPoints();
  }
}

void KShapeModeler::KeyUp(int key, int) {
  if (key == Qt::Key_Space) panKey_ = false;
}

void KShapeModeler::DoExit() {}
