#include "objects/ktrackdrawing.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>

#include "core/kmouseinfo.h"
#include "core/koptions.h"
#include "core/kprojectioninfo.h"
#include "core/kscreenpixels.h"
#include "core/kvector.h"
#include "objects/kbeziercontrolpoint.h"
#include "objects/kbezierspline.h"
#include "objects/ksplinecontainer.h"

namespace {

void Vertex(const KPoint& p) { glVertex3f(p.x, p.y, p.z); }

// The distance in x and y from the projected point to the mouse.
bool Under(const KMatrix& m, const KPoint& p, const KMouseInfo& mouse) {
  const KPoint s = p.Transform(m);
  const double dx = static_cast<double>(s.x) - mouse.Position.x;
  const double dy = static_cast<double>(s.y) - mouse.Position.y;
  return std::sqrt(dx * dx + dy * dy) < KTrackDrawing::HitDistance;
}

double Length(const KVector& v) {
  return std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                   static_cast<double>(v.z) * v.z);
}

KVector Scaled(KVector v, float f) {
  v *= f;
  return v;
}

}  // namespace

KTrackDrawing::Window KTrackDrawing::FrameWindow(int currentFrame, int motionLength) {
  const int half = motionLength / 2;
  return Window{currentFrame - half, currentFrame + half};
}

bool KTrackDrawing::IsHandleView(int projectionKind) {
  return projectionKind >= KProjectionInfo::KindLeft && projectionKind <= KProjectionInfo::KindBack;
}

bool KTrackDrawing::ShowsInTangent(const std::vector<KBezierControlPoint>& keys,
                                   std::size_t index) {
  return index > 0 && index < keys.size() &&
         keys[index - 1].Interpolation != KBezierControlPoint::Linear;
}

bool KTrackDrawing::ShowsOutTangent(const std::vector<KBezierControlPoint>& keys,
                                    std::size_t index) {
  return index + 1 < keys.size() && keys[index].Interpolation != KBezierControlPoint::Linear;
}

KMatrix KTrackDrawing::OwnerMatrix(const KBezierSpline& track, int frame) {
  return track.Owner != nullptr ? track.Owner->GetMatrix(frame) : KMatrix();
}

bool KTrackDrawing::HitTest(const KBezierSpline& track, int currentFrame, const KMouseInfo& mouse,
                            const KProjectionInfo& projection, int& index, int& handle) {
  const Window window = FrameWindow(currentFrame, GetOptions().motionLength);
  const std::vector<KBezierControlPoint>& keys = track.GetKeys();
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const KBezierControlPoint& key = keys[k];
    if (!window.Contains(key.Frame)) continue;
    KMatrix m = projection.ProjectedViewMatrix;
    m.Multiply(OwnerMatrix(track, key.Frame));
    int hit = -1;
    if (ShowsInTangent(keys, k) && Under(m, (key.Value + key.InTangent), mouse))
      hit = HandleIn;
    else if (ShowsOutTangent(keys, k) && Under(m, (key.Value + key.OutTangent), mouse))
      hit = HandleOut;
    else if (Under(m, key.Value, mouse))
      hit = HandleValue;
    if (hit >= 0) {
      index = static_cast<int>(k);
      handle = hit;
      return true;
    }
  }
  return false;
}

void KTrackDrawing::DrawLabel(const KPoint& p, const std::string& text) {
  glPushMatrix();
  glTranslatef(p.x, p.y, p.z);
  KMatrix inverse;
  glGetDoublev(GL_MODELVIEW_MATRIX, inverse.e);
  const KPoint eye(static_cast<float>(inverse.e[12]), static_cast<float>(inverse.e[13]),
                   static_cast<float>(inverse.e[14]));
  if (inverse.Invert()) {
    const KPoint centre = eye.Transform(inverse);
    const KPoint below = KPoint(eye.x, eye.y - 0.04f, eye.z).Transform(inverse);
    const KPoint left = KPoint(eye.x - 0.04f, eye.y, eye.z).Transform(inverse);
    const float shift = static_cast<float>(text.size()) * 0.5f * 0.5f;
    const KPoint up(centre.x - below.x, centre.y - below.y, centre.z - below.z);
    const KPoint right(centre.x - left.x, centre.y - left.y, centre.z - left.z);
    glRasterPos3f(up.x - right.x * shift, up.y - right.y * shift, up.z - right.z * shift);
    glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
  }
  glPopMatrix();
}

// ---------------------------------------------------------------------------
// The track's operations

void KBezierSpline::Draw(int currentFrame, const KProjectionInfo& projection, bool moveMode) const {
  glDisable(GL_LIGHTING);
  const bool handles = moveMode && KTrackDrawing::IsHandleView(projection.ProjectionKind);
  if (keys_.empty()) {
    glEnable(GL_LIGHTING);
    return;
  }
  const KOptions& options = GetOptions();
  KTrackDrawing::Window window = KTrackDrawing::FrameWindow(currentFrame, options.motionLength);
  window.First = std::max(window.First, keys_.front().Frame);
  window.Last = std::min(window.Last, keys_.back().Frame);

  glPointSize(KScreenPixels::Of(5.0f));
  for (std::size_t k = 0; k < keys_.size(); ++k) {
    const KBezierControlPoint& key = keys_[k];
    if (!window.Contains(key.Frame) || !handles) continue;
    const KMatrix m = KTrackDrawing::OwnerMatrix(*this, key.Frame);
    const KPoint value = key.Value.Transform(m);
    const bool in = KTrackDrawing::ShowsInTangent(keys_, k);
    const bool out = KTrackDrawing::ShowsOutTangent(keys_, k);
    const KPoint inHandle = (key.Value + key.InTangent).Transform(m);
    const KPoint outHandle = (key.Value + key.OutTangent).Transform(m);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_POINTS);
    if (in) Vertex(inHandle);
    if (out) Vertex(outHandle);
    glEnd();
    glBegin(GL_LINES);
    if (in) {
      Vertex(value);
      Vertex(inHandle);
    }
    if (out) {
      Vertex(value);
      Vertex(outHandle);
    }
    glEnd();
  }

  char label[16];
  for (int f = window.First; f <= window.Last; ++f) {
    const KPoint a =
        Evaluate(static_cast<float>(f)).Transform(KTrackDrawing::OwnerMatrix(*this, f));
    glColor4f(1.0f, 0.89f, 0.0f, 1.0f);
    if (f != window.Last) {
      const KPoint b =
          Evaluate(static_cast<float>(f + 1)).Transform(KTrackDrawing::OwnerMatrix(*this, f + 1));
      glBegin(GL_LINES);
      Vertex(a);
      Vertex(b);
      glEnd();
    }
    glPointSize(KScreenPixels::Of(3.0f));
    const bool keyed = HasKeyAtFrame(f);
    if (keyed) {
      glPointSize(KScreenPixels::Of(5.0f));
      glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
      std::snprintf(label, sizeof label, "%d", f);
    }
    if (options.showFrameDots || keyed) {
      glBegin(GL_POINTS);
      Vertex(a);
      glEnd();
    }
    if (options.showKeyFrameLabels && keyed) {
      glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
      KTrackDrawing::DrawLabel(a, label);
    }
  }
  glPointSize(KScreenPixels::Of(1.0f));
  glEnable(GL_LIGHTING);
}

bool KBezierSpline::MouseDown(int currentFrame, const KMouseInfo& mouse,
                              const KProjectionInfo& projection) {
  Dragging = false;
  LastMouse = mouse;
  DownMouse = mouse;
  DragKeyIndex = -1;
  DragTangentRatio = -1.0f;
  if (!KTrackDrawing::IsHandleView(projection.ProjectionKind)) return false;
  int index = -1;
  int handle = KTrackDrawing::HandleValue;
  if (!KTrackDrawing::HitTest(*this, currentFrame, mouse, projection, index, handle)) return false;
  Dragging = true;
  DragKeyIndex = index;
  DragHandle = handle;
  if (handle != KTrackDrawing::HandleValue) {
    const KBezierControlPoint& key = keys_[static_cast<std::size_t>(index)];
    const double in = Length(key.InTangent);
    const double out = Length(key.OutTangent);
    if (in > 1e-15 && out > 1e-15)
      DragTangentRatio =
          static_cast<float>(handle == KTrackDrawing::HandleIn ? -out / in : -in / out);
  }
  return true;
}

bool KBezierSpline::MouseMove(int currentFrame, const KMouseInfo& mouse,
                              const KProjectionInfo& projection) {
  if (!KTrackDrawing::IsHandleView(projection.ProjectionKind)) return false;
  if (!Dragging) {
    int index = -1;
    int handle = KTrackDrawing::HandleValue;
    return KTrackDrawing::HitTest(*this, currentFrame, mouse, projection, index, handle);
  }
  if (!ValidIndex(DragKeyIndex)) return false;
  const KBezierControlPoint key = keys_[static_cast<std::size_t>(DragKeyIndex)];
  // Both mouse positions at the depth of the world origin, back into the
  // track's own space; a placement that cannot be inverted moves nothing.
  const float depth = KPoint().Transform(projection.ProjectedViewMatrix).z;
  KMatrix unproject = projection.ProjectedViewMatrix;
  unproject.Multiply(KTrackDrawing::OwnerMatrix(*this, key.Frame));
  if (!unproject.Invert()) return false;
  const KPoint from =
      KPoint(LastMouse.Position.x, LastMouse.Position.y, depth).Transform(unproject);
  const KPoint to = KPoint(mouse.Position.x, mouse.Position.y, depth).Transform(unproject);
  const KVector d(to.x - from.x, to.y - from.y, to.z - from.z);
  if (DragHandle == KTrackDrawing::HandleIn) {
    KVector in = key.InTangent;
    in += d;
    SetKeyTangents(DragKeyIndex, in, Scaled(in, DragTangentRatio), false);
  } else if (DragHandle == KTrackDrawing::HandleOut) {
    KVector out = key.OutTangent;
    out += d;
    SetKeyTangents(DragKeyIndex, Scaled(out, DragTangentRatio), out, false);
  } else {
    SetKeyValue(DragKeyIndex, key.Value + d, false);
  }
  LastMouse = mouse;
  return false;
}

bool KBezierSpline::MouseUp(int /*currentFrame*/, const KMouseInfo& /*mouse*/,
                            const KProjectionInfo& /*projection*/) {
  Dragging = false;
  if (DragKeyIndex == -1) {
    Notify(this, NotifyRedraw);
    return true;
  }
  if (ValidIndex(DragKeyIndex)) {
    const KBezierControlPoint key = keys_[static_cast<std::size_t>(DragKeyIndex)];
    if (DragHandle == KTrackDrawing::HandleValue)
      SetKeyValue(DragKeyIndex, key.Value, true);
    else
      SetKeyTangents(DragKeyIndex, key.InTangent, key.OutTangent, true);
  }
  return true;
}
