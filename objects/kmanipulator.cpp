/*
 * Does the geometry behind the handles: their size, picking, and the conversion of mouse motion
 * into moves, scalings and turns. GetScale finds the factor that keeps handles at a steady size in
 * the view, and HitTest uses it to project each handle of a layout and keep the nearest hit.
 * During a drag, Unproject carries two mouse positions back through a matrix, and TakeAxes,
 * TakeScale or RingIncrement turns points or differences into changes for the picked code. Nothing
 * is stored here between calls; ring points and remainders belong to the caller.
 */
#include "objects/kmanipulator.h"

#include <charconv>
#include <cmath>
#include <numbers>

#include "core/kline.h"
#include "core/kplane.h"
#include "core/kprojectioninfo.h"
#include "core/kvector.h"

namespace {

// The selection of one pick: the first hit is taken, a later one only with
// a strictly smaller depth.
class Selection {
 public:
  // Tells whether the hit was taken, which PickRing needs to know. At equal depth the earlier
  // offer stays, so the order of the calls decides ties: offers at 0.4, 0.4 and 0.3 leave the
  // third. A NaN never displaces a held hit.
  bool Offer(int code, float depth) {
    if (taken_ && !(depth < depth_)) return false;
    taken_ = true;
    depth_ = depth;
    code_ = code;
    return true;
  }
  int Code() const { return code_; }

 private:
  // Until this is set, depth_ means nothing and Code gives 0, the answer for no handle.
  bool taken_ = false;
  float depth_ = 0.0f;
  int code_ = 0;
};

// A handle point (handle units) in the view: p / s through the handle
// matrix.
KPoint Project(const KMatrix& handle, float s, const KPoint& p) {
  // Dividing by s makes handles longer in the scene as the view scale drops: at s = 0.5, one
  // handle unit becomes 2 scene units.
  return KPoint(p.x / s, p.y / s, p.z / s).Transform(handle);
}

void OfferSegment(const KMatrix& handle, float s, const KPoint& mouse, const KPoint& from,
                  const KPoint& to, float tolerance, int code, Selection& selection) {
  // The ends are projected before the test, so the tolerance is in view coordinates and is not
  // divided by s.
  const KLine line(Project(handle, s, from), Project(handle, s, to));
  float depth = 0.0f;
  if (line.HitTest(mouse, tolerance, depth)) selection.Offer(code, depth);
}

void OfferTriangle(const KMatrix& handle, float s, const KPoint& mouse, const KPoint& a,
                   const KPoint& b, const KPoint& c, int code, Selection& selection) {
  float depth = 0.0f;
  if (KManipulator::HitTestTriangle(mouse.x, mouse.y, Project(handle, s, a), Project(handle, s, b),
                                    Project(handle, s, c), depth))
    selection.Offer(code, depth);
}

// The shift moves the codes to other bits, so that a second set of the same handles can be told
// from the first; TakeAxes shifts them back.
void PickMoveSet(const KMatrix& handle, float s, const KPoint& mouse, int shift,
                 Selection& selection) {
  const float l = KManipulator::ArrowLength;
  const float t = KManipulator::ArrowTolerance;
  const float a = KManipulator::SquareSide;
  const KPoint o;
  OfferSegment(handle, s, mouse, o, KPoint(l, 0, 0), t, KManipulator::AxisX << shift, selection);
  OfferSegment(handle, s, mouse, o, KPoint(0, l, 0), t, KManipulator::AxisY << shift, selection);
  OfferSegment(handle, s, mouse, o, KPoint(0, 0, l), t, KManipulator::AxisZ << shift, selection);
  const struct {
    KPoint u, w;
    int code;
  } squares[] = {{KPoint(0, a, 0), KPoint(a, 0, 0), KManipulator::PlaneXY},
                 {KPoint(0, 0, a), KPoint(a, 0, 0), KManipulator::PlaneXZ},
                 {KPoint(0, 0, a), KPoint(0, a, 0), KManipulator::PlaneYZ}};
  // Each square is split along the diagonal from its origin corner. PlaneXY gives o, (0, a, 0),
  // (a, a, 0) and o, (a, a, 0), (a, 0, 0).
  for (const auto& q : squares) {
    const KPoint corner = q.u + q.w;
    OfferTriangle(handle, s, mouse, o, q.u, corner, q.code << shift, selection);
    OfferTriangle(handle, s, mouse, o, corner, q.w, q.code << shift, selection);
  }
}

void PickScaleSet(const KMatrix& handle, float s, const KPoint& mouse, Selection& selection) {
  const float b = KManipulator::BoxHalfLength;
  const float l = KManipulator::BarHalfLength;
  const float t = KManipulator::BarTolerance;
  const int box = KManipulator::CentreBox;
  // The box segments lie on the same lines as the bars. Offering them first lets the box win where
  // the depths are equal.
  OfferSegment(handle, s, mouse, KPoint(-b, 0, 0), KPoint(b, 0, 0), t, box, selection);
  OfferSegment(handle, s, mouse, KPoint(0, -b, 0), KPoint(0, b, 0), t, box, selection);
  OfferSegment(handle, s, mouse, KPoint(0, 0, -b), KPoint(0, 0, b), t, box, selection);
  OfferSegment(handle, s, mouse, KPoint(-l, 0, 0), KPoint(l, 0, 0), t, KManipulator::AxisX,
               selection);
  OfferSegment(handle, s, mouse, KPoint(0, -l, 0), KPoint(0, l, 0), t, KManipulator::AxisY,
               selection);
  OfferSegment(handle, s, mouse, KPoint(0, 0, -l), KPoint(0, 0, l), t, KManipulator::AxisZ,
               selection);
}

// The index is an angle in degrees on a circle in the XY plane, starting on Y: sample 90 lies at
// about (r / s, 0, 0).
KPoint RingSample(int i, float s) {
  const double angle = static_cast<double>(i) * std::numbers::pi / 180.0;
  const double r = KManipulator::RingRadius;
  return KPoint(static_cast<float>(std::sin(angle) * r / s),
                static_cast<float>(std::cos(angle) * r / s), 0.0f);
}

// Scans one ring: the first candidate sample that the selection takes ends
// the scan and sets the ring points.
void PickRing(const KMatrix& view, const KMatrix& frame, float s, int code, const KPoint& mouse,
              Selection& selection, KRingPoints& ring) {
  // Two matrices are needed: place puts the ring into the scene, and scan carries it on into the
  // view, where the mouse is compared.
  KMatrix place = frame;
  KManipulator::RingTurn(place, code);
  KMatrix scan = view;
  scan.Multiply(place);
  for (int i = 0; i < KManipulator::RingSamples; ++i) {
    const KPoint p = RingSample(i, s).Transform(scan);
    const double dx = double(p.x) - mouse.x;
    const double dy = double(p.y) - mouse.y;
    if (!(std::sqrt(dx * dx + dy * dy) < KManipulator::RingTolerance)) continue;
    // A refused sample does not end the scan, since a later one on the same ring may be nearer
    // than the held hit.
    if (!selection.Offer(code, p.z)) continue;
    // Kept in scene coordinates, without the view, and written only for a hit that was taken, so
    // the points match the selected ring. The index of the point ahead wraps around, so a grab
    // near the last sample still gets one.
    ring.Center = KPoint().Transform(place);
    ring.Grab = RingSample(i, s).Transform(place);
    ring.Ahead = RingSample((i + KManipulator::RingAheadSamples) % KManipulator::RingSamples, s)
                     .Transform(place);
    return;
  }
}

KMatrix Product(const KMatrix& a, const KMatrix& b) {
  KMatrix m = a;
  m.Multiply(b);
  return m;
}

}  // namespace

bool KManipulator::GetScale(const KProjectionInfo& projection, const KPoint& centre, float& s) {
  const float k = projection.HalfFovTangent;
  double value = projection.Scale;
  // A tangent below the minimum means a parallel view, which has one scale everywhere. Otherwise
  // the scale falls with distance: a tangent of 0.5 at distance 4 gives 1 / (4 * 0.5) = 0.5.
  if (!(k < PerspectiveMinimum)) {
    KVector d;
    d.Set(centre, projection.Eye);
    value = 1.0 / (static_cast<double>(d.Length()) * k);
  }
  const float f = static_cast<float>(value);
  // Rejects zero, negative, NaN and infinite results, the last arising when the eye is at the
  // centre. s is then left as it was.
  if (!(f > 0.0f) || !std::isfinite(f)) return false;
  s = f;
  return true;
}

KMatrix KManipulator::Frame(const KPoint& origin) {
  KMatrix m;
  m.Translate(origin.x, origin.y, origin.z);
  return m;
}

// The order of KLight::MultLocalMatrix: a point is turned about X first and about Z last.
void KManipulator::Turn(KMatrix& m, const KPoint& angles) {
  m.RotateZ(angles.z);
  m.RotateY(angles.y);
  m.RotateX(angles.x);
}

// Ring samples lie in the XY plane, around Z. The turns bring that axis onto the X or Y line, and
// the Z ring needs none.
void KManipulator::RingTurn(KMatrix& m, int ring) {
  if (ring == AxisX)
    m.RotateY(90.0f);
  else if (ring == AxisY)
    m.RotateX(-90.0f);
}

bool KManipulator::HitTestTriangle(float x, float y, const KPoint& a, const KPoint& b,
                                   const KPoint& c, float& depth) {
  const double px = x;
  const double py = y;
  // Each value tells on which side of an edge the point lies. For (0, 0), (4, 0), (0, 4), the
  // point (1, 1) gives 4, 8, 4 and is inside, while (5, 1) gives 4 and -8 for the first two and is
  // outside.
  const double e1 = (py - a.y) * (double(b.x) - a.x) - (px - a.x) * (double(b.y) - a.y);
  const double e2 = (py - b.y) * (double(c.x) - b.x) - (px - b.x) * (double(c.y) - b.y);
  const double e3 = (py - c.y) * (double(a.x) - c.x) - (px - c.x) * (double(a.y) - c.y);
  // A triangle seen edge-on covers no area: every point of its line would
  // give three zeros.
  const double area =
      (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
  if (area == 0.0) return false;
  // Only mixed signs mean outside, so both windings work and a point on an edge counts as a hit.
  const bool negative = e1 < 0.0 || e2 < 0.0 || e3 < 0.0;
  const bool positive = e1 > 0.0 || e2 > 0.0 || e3 > 0.0;
  if (negative && positive) return false;
  KPlane plane;
  plane.Set(a, b, c);
  // The depth is the z at which the line through the mouse along Z meets the plane. The area test
  // above has already excluded planes parallel to that line.
  depth = plane.Intersect(KPoint(x, y, 1.0f), KPoint(x, y, 0.0f)).z;
  return true;
}

int KManipulator::HitTest(const KManipulatorLayout& layout, const KMouseInfo& mouse,
                          const KProjectionInfo& projection, KRingPoints& ring) {
  // Scale has no usable value in such a layout, and the picks divide by it.
  if (!layout.Valid) return 0;
  const KMatrix& view = projection.ProjectedViewMatrix;
  const KPoint m(mouse.Position.x, mouse.Position.y, 0.0f);
  const float s = layout.Scale;
  Selection selection;
  // All sets compete in one selection, so the nearest handle wins across sets; at equal depth the
  // order is move, target, scale, rings.
  if (layout.Move) PickMoveSet(Product(view, layout.MoveFrame), s, m, 0, selection);
  if (layout.Target) PickMoveSet(Product(view, layout.TargetFrame), s, m, TargetShift, selection);
  if (layout.ScaleSet) PickScaleSet(Product(view, layout.ScaleFrame), s, m, selection);
  for (int code : {AxisX, AxisY, AxisZ})
    if ((layout.Rings & code) != 0) PickRing(view, layout.RingFrame, s, code, m, selection, ring);
  return selection.Code();
}

void KManipulator::Unproject(const KMatrix& m, const KPoint& reference, const KMouseInfo& last,
                             const KMouseInfo& now, KPoint& a, KPoint& b) {
  // A mouse position has no depth, so both take that of the reference point. The results then lie
  // at the depth of the dragged object, in the coordinates that m starts from.
  const float z = reference.Transform(m).z;
  KMatrix inverse = m;
  inverse.Invert();
  a = KPoint(last.Position.x, last.Position.y, z).Transform(inverse);
  b = KPoint(now.Position.x, now.Position.y, z).Transform(inverse);
}

void KManipulator::TakeAxes(int axes, int shift, const KPoint& d, KPoint& remainder) {
  // The bits are tested independently, so a code with two of them changes two coordinates. With X
  // and Y set, d = (1, 2, 3) takes (5, 5, 5) to (4, 3, 5).
  const int bits = axes >> shift;
  if ((bits & AxisX) != 0) remainder.x -= d.x;
  if ((bits & AxisY) != 0) remainder.y -= d.y;
  if ((bits & AxisZ) != 0) remainder.z -= d.z;
}

void KManipulator::TakeScale(int axes, const KPoint& d, KPoint& remainder) {
  // Compared as a whole mask and tested first, so that a code having only some of its bits goes on
  // to the single axes.
  if ((axes & CentreBox) == CentreBox) {
    // The centre box scales evenly: all three motions are added up, so d = (1, 2, -0.5) takes 2.5
    // from each coordinate.
    const float u = static_cast<float>((double(d.x) + d.y + d.z) * 1.0);
    remainder -= KPoint(u, u, u);
  } else if ((axes & AxisX) != 0) {
    remainder.x -= d.x;
  } else if ((axes & AxisY) != 0) {
    remainder.y -= d.y;
  } else if ((axes & AxisZ) != 0) {
    remainder.z -= d.z;
  }
}

KRotate KManipulator::RingIncrement(int axes, const KRingPoints& ring, const KPoint& a,
                                    const KPoint& b, float viewScale) {
  const KPoint& g = ring.Grab;
  KPlane p0;
  // The plane of the ring. p1 touches the ring at the grabbed point and stands upright on p0, and
  // p2 cuts through the centre and that point.
  p0.Set(ring.Center, g, ring.Ahead);
  const KVector n = p0.Normal;
  KVector r;
  r.Set(g, ring.Center);
  KVector t;
  t.Cross(r, n);
  KPlane p1;
  p1.Set(g, g + t, g + n);
  KPlane p2;
  p2.Set(ring.Center, g, g + n);
  // Projecting onto p0 and then p1 puts both mouse points on the tangent at the grabbed point, so
  // motion across the ring has no effect.
  const KPoint ta = p1.Project(p0.Project(a));
  const KPoint tb = p1.Project(p0.Project(b));
  KVector toA;
  toA.Set(g, ta);
  KVector toB;
  toB.Set(g, tb);
  // The sign depends on whether the motion approaches the grabbed point and on which side of p2 it
  // starts. Without motion the angle is zero under either sign.
  float f = toA.Length() > toB.Length() ? 90.0f : -90.0f;
  if (p2.IsInFront(ta)) f = -f;
  f *= viewScale;
  KVector motion;
  motion.Set(tb, ta);
  // The turn is 90 degrees times viewScale per unit moved along the tangent: 0.5 units at a
  // viewScale of 1 give 45 degrees.
  const float angle = motion.Length() * f;
  if ((axes & AxisX) != 0) return KRotate(angle, 0.0f, 0.0f);
  if ((axes & AxisY) != 0) return KRotate(0.0f, angle, 0.0f);
  if ((axes & AxisZ) != 0) return KRotate(0.0f, 0.0f, angle);
  return KRotate();
}

std::string KManipulator::Triple(const char* label, const KPoint& v, int decimals) {
  std::string text = label;
  const float values[] = {v.x, v.y, v.z};
  for (int i = 0; i < 3; ++i) {
    if (i > 0) text += ", ";
    char buffer[64];
    // to_chars ignores the locale, so the decimal separator is a point everywhere. The label
    // "Rotate: " with (45, 0, -7.5) and 2 decimals gives "Rotate: 45.00, 0.00, -7.50".
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(values[i]),
                      std::chars_format::fixed, decimals);
    // If the number does not fit the buffer, an empty range is appended and the separators stay.
    text.append(buffer, error == std::errc() ? end : buffer);
  }
  return text;
}
