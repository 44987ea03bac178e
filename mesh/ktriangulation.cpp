#include "mesh/ktriangulation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>

#include "core/klog.h"
#include "core/kplane.h"
#include "mesh/kplanargrid.h"

// Every product and sum is rounded on its own, in every clone of the
// functions made for wider vector units too: a fused multiply-add would
// round once and change an answer from one processor to another.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace {

// Contours below this size are searched by the plain scans in the automatic
// mode: the indexes do not pay for themselves there.
constexpr std::size_t IndexedMinimum = 48;

// Contours up to this size take the plain scan's lean ear test in the
// automatic mode.
constexpr std::size_t SmallContour = 8;

bool UseIndex(KTriangulation::Method method, std::size_t size) {
  switch (method) {
    case KTriangulation::Method::Plain:
      return false;
    case KTriangulation::Method::Indexed:
      return true;
    case KTriangulation::Method::Automatic:
      break;
  }
  return size >= IndexedMinimum;
}

const KPoint& Position(const std::vector<KVertex>& vertices, int index) {
  return vertices[static_cast<std::size_t>(index)].Position;
}

// The first index of the contour that names no vertex, or null.
const KEdgeVertex* InvalidIndex(const KContour& contour, const std::vector<KVertex>& vertices) {
  for (const KEdgeVertex& r : contour) {
    if (r.index < 0 || static_cast<std::size_t>(r.index) >= vertices.size()) return &r;
  }
  return nullptr;
}

// KPlane's arithmetic without the parts the searches never read (the
// stored points and the unit normal): the same coefficients, side tests and
// intersections, bit for bit, at a fraction of the cost. The indexed
// searches use it; the plain scans use KPlane itself, so the identity tests
// of the two forms hold this copy to the original.
struct FastPlane {
  double a = 0.0;
  double b = 0.0;
  double c = 0.0;
  double d = 0.0;

  void Set(const KPoint& p1, const KPoint& p2, const KPoint& p3) {
    Coefficients(p1.x, p1.y, p1.z, p2.x, p2.y, p2.z, p3.x, p3.y, p3.z, a, b, c, d);
  }
  // Set's arithmetic on the three points' coordinates, for the loops that
  // make the planes of many edges side by side in vector registers.
  static void Coefficients(double x1, double y1, double z1, double x2, double y2, double z2,
                           double x3, double y3, double z3, double& a, double& b, double& c,
                           double& d) {
    a = y1 * (z3 - z2) + y2 * (z1 - z3) + y3 * (z2 - z1);
    b = z1 * (x3 - x2) + z2 * (x1 - x3) + z3 * (x2 - x1);
    c = x1 * (y3 - y2) + x2 * (y1 - y3) + x3 * (y2 - y1);
    d = -(a * x1 + b * y1 + c * z1);
  }
  void Set(const KPoint& p, const KVector& n) {
    a = n.x;
    b = n.y;
    c = n.z;
    d = -(double(p.x) * n.x + double(p.y) * n.y + double(p.z) * n.z);
  }
  double Side(const KPoint& p) const { return a * p.x + b * p.y + c * p.z + d; }
  bool IsInFront(const KPoint& p) const { return Side(p) > -KPlane::Tolerance; }
  bool Contains(const KPoint& p) const {
    const double s = Side(p);
    return -KPlane::Tolerance < s && s < KPlane::Tolerance;
  }
  KPoint Intersect(const KPoint& A, const KPoint& B) const {
    const double dx = double(A.x) - B.x;
    const double dy = double(A.y) - B.y;
    const double dz = double(A.z) - B.z;
    float denominator = static_cast<float>(a * dx);
    denominator = static_cast<float>(denominator + b * dy);
    denominator = static_cast<float>(denominator + c * dz);
    const float numerator = static_cast<float>(-Side(B));
    const float t =
        denominator == 0.0f ? numerator : static_cast<float>(double(numerator) / denominator);
    return KPoint(static_cast<float>(B.x + t * dx), static_cast<float>(B.y + t * dy),
                  static_cast<float>(B.z + t * dz));
  }
};

// The unit normal of a three-point plane, as KPlane::Set makes it.
KVector UnitNormal(const KPlane& plane) { return plane.Normal; }
KVector UnitNormal(const FastPlane& plane) {
  KVector n(static_cast<float>(plane.a), static_cast<float>(plane.b), static_cast<float>(plane.c));
  n.Normalize();
  return n;
}

// (a - b) x (c - b): the normal of the corner at b, which IsReflexCorner
// compares with the working normal (KVector::Set and KVector::Cross).
KVector CornerNormal(const KPoint& a, const KPoint& b, const KPoint& c) {
  KVector ab, cb, n;
  ab.Set(a, b);
  cb.Set(c, b);
  return n.Cross(ab, cb);
}

// The three planes whose front sides meet in the prism over a triangle.
template <class Plane>
struct TrianglePlanes {
  Plane planes[3];
  KPoint corners[3];

  TrianglePlanes(const KPoint& a, const KPoint& b, const KPoint& c)
      : TrianglePlanes(a, b, c, CornerNormal(a, b, c)) {}
  // With n = CornerNormal(a, b, c) made already.
  TrianglePlanes(const KPoint& a, const KPoint& b, const KPoint& c, const KVector& n)
      : corners{a, b, c} {
    planes[0].Set(a, b, b - n);
    planes[1].Set(b, c, c - n);
    planes[2].Set(c, a, a - n);
  }
  // A record at the very place of a corner is that corner visited again:
  // an outline that runs in to a hole and back along the same edge (a
  // bridge of zero width) repeats the corners at both ends.
  bool IsCorner(const KPoint& p) const {
    for (const KPoint& c : corners) {
      if (p.x == c.x && p.y == c.y && p.z == c.z) return true;
    }
    return false;
  }
  bool Contains(const KPoint& p) const {
    for (const Plane& plane : planes) {
      if (!plane.IsInFront(p)) return false;
    }
    return !IsCorner(p);
  }
};

// Whether two corners of a triangle are different records at the same
// place: an outline that visits a place twice under two vertices must not
// be cut there into a triangle without area. (Records of one vertex, as the
// bridges to holes repeat them, keep the plain rules.)
bool CornersMeet(int i0, int i1, int i2, const KPoint& a, const KPoint& b, const KPoint& c) {
  auto same = [](int i, int j, const KPoint& p, const KPoint& q) {
    return i != j && p.x == q.x && p.y == q.y && p.z == q.z;
  };
  return same(i0, i1, a, b) || same(i1, i2, b, c) || same(i2, i0, c, a);
}

// The planes of the crossing test of one edge pk -> pk1 seen along r: s
// holds the edge and r, d and g stand across the edge at its ends.
template <class Plane>
struct EdgePlanes {
  Plane s;
  Plane d;
  Plane g;

  EdgePlanes() = default;
  EdgePlanes(const KPoint& pk, const KPoint& pk1, const KVector& r) {
    s.Set(pk, pk1, pk1 + r);
    SetEnds(pk, pk1, r);
  }
  // Only s, for Straddles; SetEnds makes d and g before CrossesStraddling.
  struct SideOnly {};
  EdgePlanes(const KPoint& pk, const KPoint& pk1, const KVector& r, SideOnly) {
    s.Set(pk, pk1, pk1 + r);
  }
  void SetEnds(const KPoint& pk, const KPoint& pk1, const KVector& r) {
    const KVector q = UnitNormal(s);
    d.Set(pk, pk - r, pk + q);
    g.Set(pk1, pk1 - r, pk1 - q);
  }
  bool Crosses(const KPoint& pm, const KPoint& pm1) const {
    return Straddles(pm, pm1) && CrossesStraddling(pm, pm1);
  }
  // The two halves of Crosses: whether pm and pm1 lie on both sides of s,
  // and then whether the edge between them crosses.
  bool Straddles(const KPoint& pm, const KPoint& pm1) const {
    return s.IsInFront(pm) != s.IsInFront(pm1);
  }
  bool CrossesStraddling(const KPoint& pm, const KPoint& pm1) const {
    const KPoint x = s.Intersect(pm, pm1);
    return d.IsInFront(x) == g.IsInFront(x);
  }
};

// The planes of a candidate bridge from outer vertex o to hole vertex h.
template <class Plane>
struct BridgePlanes {
  int o;
  int h;
  Plane i;
  Plane a;
  Plane b;

  BridgePlanes(int o, int h, const KPoint& po, const KPoint& ph, const KVector& normal)
      : o(o), h(h) {
    i.Set(po, ph, ph + normal);
    // KVector::Set(ph, po), written here where it inlines: through the
    // call, the stores of its parts stall the loads that read them.
    const KVector d(static_cast<float>(double(ph.x) - po.x),
                    static_cast<float>(double(ph.y) - po.y),
                    static_cast<float>(double(ph.z) - po.z));
    a.Set(po, d);
    b.Set(ph, KVector(-d.x, -d.y, -d.z));
  }
  bool Blocks(int e0, int e1, const KPoint& p0, const KPoint& p1) const {
    // One branch for the four comparisons: they come in no order a branch
    // could predict.
    if ((e0 == o) | (e0 == h) | (e1 == o) | (e1 == h)) return false;
    if (i.IsInFront(p0) == i.IsInFront(p1) && !i.Contains(p0) && !i.Contains(p1)) return false;
    const KPoint x = i.Intersect(p0, p1);
    return a.IsInFront(x) == b.IsInFront(x);
  }
};

// An edge of the bridge search with the places of its ends beside its
// vertices, so that a test reads one record.
struct BridgeEdge {
  KPoint p0;
  KPoint p1;
  int e0 = 0;
  int e1 = 0;
};

// Room for more faces at the end of faces; the vector grows geometrically,
// so that contours appended one after another cost linear time.
void ReserveFaces(std::vector<KFace>& faces, std::size_t more) {
  const std::size_t needed = faces.size() + more;
  if (needed > faces.capacity()) faces.reserve(std::max(needed, 2 * faces.capacity()));
}

// Appends the face of an ear (and its mirror when two-sided).
void WriteFaces(std::vector<KFace>& faces, bool orientation, const KEdgeVertex& prev,
                const KEdgeVertex& cur, const KEdgeVertex& next, bool lastTriangle, bool twoSided,
                int backOffset) {
  const std::uint8_t last = lastTriangle ? next.edgeFlag : 0;
  KFace& face = faces.emplace_back();
  if (orientation) {
    face.a = prev.index;
    face.b = cur.index;
    face.c = next.index;
    face.EdgeFlags[0] = prev.edgeFlag;
    face.EdgeFlags[1] = cur.edgeFlag;
  } else {
    face.a = next.index;
    face.b = cur.index;
    face.c = prev.index;
    face.EdgeFlags[0] = cur.edgeFlag;
    face.EdgeFlags[1] = prev.edgeFlag;
  }
  face.EdgeFlags[2] = last;
  if (!twoSided) return;
  KFace& back = faces.emplace_back();
  if (orientation) {
    back.a = next.index + backOffset;
    back.b = cur.index + backOffset;
    back.c = prev.index + backOffset;
    back.EdgeFlags[0] = cur.edgeFlag;
    back.EdgeFlags[1] = prev.edgeFlag;
  } else {
    back.a = prev.index + backOffset;
    back.b = cur.index + backOffset;
    back.c = next.index + backOffset;
    back.EdgeFlags[0] = prev.edgeFlag;
    back.EdgeFlags[1] = cur.edgeFlag;
  }
  back.EdgeFlags[2] = last;
}

// The ear loop of TriangulatePolygon over a quad r[0..4) in the common
// case, in straight lines with the loop's arithmetic: corner 1 is an ear
// (the loop's first test) and then the triangle left, 0 2 3, is cut at its
// first test. corners holds the corner normals at 1 and 2 of the polygon's
// normal sum, CornerNormal(p0, p1, p2) and CornerNormal(p0, p2, p3), which
// are those of the two reflex tests. Of the ear's prism only the plane
// across the diagonal 2-0 is made: the prism holds corner 3 only when all
// three planes have it in front, and a corner beyond the diagonal is behind
// that one. True with the loop's two faces appended; false, with nothing
// written, wherever the loop would go another way or the one plane does not
// decide, and the loop then cuts the quad.
bool CutQuad(const KEdgeVertex* r, const std::vector<KVertex>& vertices,
             const KVector (&corners)[2], const KVector& normal, bool orientation,
             std::vector<KFace>& faces) {
  const int i0 = r[0].index;
  const int i1 = r[1].index;
  const int i2 = r[2].index;
  const int i3 = r[3].index;
  const KPoint& p0 = Position(vertices, i0);
  const KPoint& p1 = Position(vertices, i1);
  const KPoint& p2 = Position(vertices, i2);
  const KPoint& p3 = Position(vertices, i3);
  // IsReflexCorner(p0, p1, p2), then IsReflexCorner(p0, p2, p3).
  if (corners[0].Dot(normal) < 0.0f || CornersMeet(i0, i1, i2, p0, p1, p2)) return false;
  if (i3 != i0 && i3 != i1 && i3 != i2) {
    // TrianglePlanes(p0, p1, p2)'s third plane.
    FastPlane diagonal;
    diagonal.Set(p2, p0, p0 - corners[0]);
    if (diagonal.IsInFront(p3)) return false;
  }
  if (corners[1].Dot(normal) < 0.0f || CornersMeet(i0, i2, i3, p0, p2, p3)) return false;
  // The ear's record as the loop leaves it in the place of corner 1.
  KEdgeVertex cut = r[0];
  cut.edgeFlag = 0;
  WriteFaces(faces, orientation, r[0], r[1], r[2], false, false, 0);
  WriteFaces(faces, orientation, cut, r[2], r[3], true, false, 0);
  return true;
}

// Bounds of a set of points in a frame, for the error margins of the
// indexes.
struct Extents {
  double umin = 0, umax = 0, vmin = 0, vmax = 0, wmin = 0, wmax = 0;
  // Largest squared distance of a point from the origin.
  double squaredMagnitude = 0;
  bool finite = true;
  bool any = false;

  void Add(const KPoint& p, const KPlanarGrid::Coordinates& c) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) finite = false;
    if (!any) {
      umin = umax = c.u;
      vmin = vmax = c.v;
      wmin = wmax = c.w;
      any = true;
    }
    umin = std::min(umin, c.u);
    umax = std::max(umax, c.u);
    vmin = std::min(vmin, c.v);
    vmax = std::max(vmax, c.v);
    wmin = std::min(wmin, c.w);
    wmax = std::max(wmax, c.w);
    squaredMagnitude =
        std::max(squaredMagnitude, double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
  }
  double Extent() const { return std::max(umax - umin, vmax - vmin); }
  double Height() const { return wmax - wmin; }
  // Largest distance of a point from the origin (the root of the largest
  // square is the largest root).
  double Magnitude() const { return std::sqrt(squaredMagnitude); }
};

// Extents::Add for each of the n points and their coordinates in turn, the
// same minima, maxima and flags, without a branch a point.
Extents ChainExtents(const KPoint* points, const KPlanarGrid::Coordinates* at, std::size_t n) {
  Extents e;
  if (n == 0) return e;
  e.any = true;
  e.umin = e.umax = at[0].u;
  e.vmin = e.vmax = at[0].v;
  e.wmin = e.wmax = at[0].w;
  bool finite = true;
  for (std::size_t i = 0; i < n; ++i) {
    const KPoint& p = points[i];
    const KPlanarGrid::Coordinates& c = at[i];
    finite &= (int(std::isfinite(p.x)) & int(std::isfinite(p.y)) & int(std::isfinite(p.z))) != 0;
    e.umin = std::min(e.umin, c.u);
    e.umax = std::max(e.umax, c.u);
    e.vmin = std::min(e.vmin, c.v);
    e.vmax = std::max(e.vmax, c.v);
    e.wmin = std::min(e.wmin, c.w);
    e.wmax = std::max(e.wmax, c.w);
    e.squaredMagnitude =
        std::max(e.squaredMagnitude, double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
  }
  e.finite = finite;
  return e;
}

// Margins of the crossing and bridge searches, or false where the error
// bounds of the index do not hold (then the plain scan runs). The searches
// look along a direction of length directionLength; their planes are built
// from points moved by it, which tilts them by up to tilt.
//
// Why an edge m that the exact test finds is always among the candidates:
// the test intersects the plane of the line (edge k, or the bridge) with the
// line of edge m. When edge m meets that plane at an angle whose sine is at
// least 1e-3, the float intersection lies within about 5e-4 of the extent
// of its true place (the rounding of the denominator, the numerator and the
// point, for coordinates at most 100 extents from the origin), so both
// segments come within margin of each other and the grid holds edge m in a
// cell along edge k. At smaller angles edge m is nearly parallel and its
// intersection may land anywhere on its line: such edges are found by
// direction (DirectionIndex). Edges shorter than shortEdge, whose planes
// are ill-formed, are tested against every edge.
struct SegmentMargins {
  double margin = 0;
  double extent = 0;
  double shortEdge = 0;
  double tilt = 0;

  bool Set(const Extents& e, double directionLength) {
    extent = e.Extent();
    if (!e.finite || !(extent > 0.0) || !(directionLength > 0.0) || !std::isfinite(directionLength))
      return false;
    const double unit = std::min(directionLength, 1.0);
    const double magnitude = e.Magnitude();
    tilt = 1.2e-7 * (1.0 + magnitude / unit);
    if (magnitude > 100.0 * extent || tilt > 0.1 || e.Height() * tilt > 1e-6 * extent) return false;
    margin = 1e-3 * extent + 1e-6 / (extent * unit);
    if (margin > 0.05 * extent) return false;
    // Shorter edges are checked by the plain scan.
    shortEdge = 1e-5 * extent;
    return true;
  }
};

double Distance(const KPlanarGrid::Coordinates& a, const KPlanarGrid::Coordinates& b) {
  const double du = b.u - a.u;
  const double dv = b.v - a.v;
  return std::sqrt(du * du + dv * dv);
}

// Edges nearly parallel to the line of a test (the line of edge k, or of a
// bridge) whose ends lie on both sides of it can meet it anywhere along that
// line: their intersection with it is ill conditioned. They are found by
// direction instead of by place: edges sorted by their angle in the plane,
// and the edges that climb steeply out of the plane, which are always
// tested.
class DirectionIndex {
 public:
  // Angles within this window of a test's line are nearly parallel to it.
  static constexpr double Window = 1.5e-3;

  // tilt bounds the angle by which rounding turns the planes of the tests
  // about their lines.
  void Add(int item, const KPoint& p0, const KPoint& p1, const KPlanarGrid::Coordinates& a,
           const KPlanarGrid::Coordinates& b, double tilt) {
    if (p0.x == p1.x && p0.y == p1.y && p0.z == p1.z) return;  // a point never lies on both sides
    // Length 1.001 times the planar length and more, or a height 1e-4
    // times it over the tilt, compared in squares (a little stricter than
    // the roots, so that rounding never files a steep edge by angle).
    const double dx = double(p1.x) - p0.x, dy = double(p1.y) - p0.y, dz = double(p1.z) - p0.z;
    const double length = dx * dx + dy * dy + dz * dz;
    const double du = b.u - a.u, dv = b.v - a.v;
    const double planar = du * du + dv * dv;
    const double rise = tilt * (b.w - a.w);
    if (!(planar > 0.0) || length > 1.002 * planar || rise * rise > 0.99e-8 * planar) {
      steep_.push_back(item);
      return;
    }
    // Its angle (Angle(a, b)) is made in Finish, with the others.
    added_.push_back(item);
    du_.push_back(du);
    dv_.push_back(dv);
  }
  // Add(m, points[m], points[m + 1], at[m], at[m + 1], tilt) for m = 0 ..
  // n - 1: the same tests, written without branches (the edges come in no
  // order a branch could predict), the same items in the same order.
  void AddChain(std::size_t n, const KPoint* points, const KPlanarGrid::Coordinates* at,
                double tilt) {
    std::size_t added = added_.size();
    std::size_t steep = steep_.size();
    added_.resize(added + n);
    du_.resize(added + n);
    dv_.resize(added + n);
    steep_.resize(steep + n);
    for (std::size_t m = 0; m < n; ++m) {
      const KPoint& p0 = points[m];
      const KPoint& p1 = points[m + 1];
      const KPlanarGrid::Coordinates& a = at[m];
      const KPlanarGrid::Coordinates& b = at[m + 1];
      const bool point = (p0.x == p1.x) & (p0.y == p1.y) & (p0.z == p1.z);
      const double dx = double(p1.x) - p0.x, dy = double(p1.y) - p0.y, dz = double(p1.z) - p0.z;
      const double length = dx * dx + dy * dy + dz * dz;
      const double du = b.u - a.u, dv = b.v - a.v;
      const double planar = du * du + dv * dv;
      const double rise = tilt * (b.w - a.w);
      const bool steeply =
          !(planar > 0.0) | (length > 1.002 * planar) | (rise * rise > 0.99e-8 * planar);
      const int item = static_cast<int>(m);
      added_[added] = item;
      du_[added] = du;
      dv_[added] = dv;
      added += static_cast<std::size_t>(!point & !steeply);
      steep_[steep] = item;
      steep += static_cast<std::size_t>(!point & steeply);
    }
    added_.resize(added);
    du_.resize(added);
    dv_.resize(added);
    steep_.resize(steep);
  }
  // Files the added edges by angle, in buckets at least Reach wide: the
  // window around an angle lies within its bucket and the two beside it
  // (directions wrap at pi).
  void Finish() {
    const std::size_t count = added_.size();
    addedAngles_.resize(count);
    KPlanarGrid::LineAngles(count, du_.data(), dv_.data(), addedAngles_.data());
    first_.assign(Buckets + 1, 0);
    for (std::size_t e = 0; e < count; ++e) {
      const double angle = std::clamp(addedAngles_[e], 0.0, M_PI);
      addedAngles_[e] = angle;
      angles_[static_cast<std::size_t>(added_[e])] = angle;
      ++first_[Bucket(angle) + 1];
    }
    for (int b = 0; b < Buckets; ++b) first_[b + 1] += first_[b];
    std::vector<int> next(first_.begin(), first_.end() - 1);
    filed_.resize(count);
    for (std::size_t e = 0; e < count; ++e) {
      const double angle = addedAngles_[e];
      filed_[static_cast<std::size_t>(next[Bucket(angle)]++)] = {angle, added_[e]};
    }
    added_.clear();
    du_.clear();
    dv_.clear();
  }
  // Forgets every edge, keeping the arrays for the next use; items will be
  // numbered below items.
  void Clear(std::size_t items) {
    added_.clear();
    du_.clear();
    dv_.clear();
    steep_.clear();
    angles_.assign(items, -1.0);
  }

  // Visits the edges nearly parallel to a -> b.
  template <class Visit>
  bool VisitNearlyParallel(const KPlanarGrid::Coordinates& a, const KPlanarGrid::Coordinates& b,
                           Visit visit) const {
    return VisitNearlyParallel(Angle(a, b), visit);
  }
  // Calls visit(i, j) for every pair of edges filed by angle whose angles
  // may lie within the window of each other (those of one bucket and of
  // two buckets side by side, and more), each pair once; stops when visit
  // returns true. The steep edges and the items without an angle are left
  // to VisitNearlyParallel.
  template <class Visit>
  bool VisitFiledPairs(Visit visit) const {
    // Edge by edge, not bucket by bucket: few edges leave most buckets
    // empty.
    const int count = static_cast<int>(filed_.size());
    for (int e = 0; e < count; ++e) {
      const auto& [angle, item] = filed_[static_cast<std::size_t>(e)];
      const int b = Bucket(angle);
      const int end = first_[b + 1];
      for (int f = e + 1; f < end; ++f) {
        if (visit(item, filed_[static_cast<std::size_t>(f)].second)) return true;
      }
      const int beside = b + 1 == Buckets ? 0 : b + 1;
      if (beside == b) continue;
      for (int f = first_[beside]; f < first_[beside + 1]; ++f) {
        if (visit(item, filed_[static_cast<std::size_t>(f)].second)) return true;
      }
    }
    return false;
  }
  // Whether an item has an angle (is filed by it).
  bool IsFiled(int item) const {
    const std::size_t i = static_cast<std::size_t>(item);
    return i < angles_.size() && angles_[i] >= 0.0;
  }
  // Calls visit(item) for every steep edge.
  template <class Visit>
  bool VisitSteep(Visit visit) const {
    for (int item : steep_) {
      if (visit(item)) return true;
    }
    return false;
  }
  // The same for the line of an added item, a -> b as it was added.
  template <class Visit>
  bool VisitNearlyParallel(int item, const KPlanarGrid::Coordinates& a,
                           const KPlanarGrid::Coordinates& b, Visit visit) const {
    const std::size_t i = static_cast<std::size_t>(item);
    return VisitNearlyParallel(i < angles_.size() && angles_[i] >= 0.0 ? angles_[i] : Angle(a, b),
                               visit);
  }

 private:
  // The window of the angle comparisons: Window with the error of the
  // angles on both sides (and their rounding), so that every edge whose
  // true angle lies within Window is visited.
  static constexpr double Reach = Window + 2 * KPlanarGrid::LineAngleError + 1e-12;
  static constexpr int Buckets = static_cast<int>(M_PI / Reach);
  static int Bucket(double angle) {
    return std::min(Buckets - 1, static_cast<int>(angle * (Buckets / M_PI)));
  }

  // Every edge whose angle lies within reach, around the wrap too.
  template <class Visit>
  bool VisitNearlyParallel(double angle, Visit visit) const {
    for (int item : steep_) {
      if (visit(item)) return true;
    }
    const int b = Bucket(angle);
    for (int bucket : {b == 0 ? Buckets - 1 : b - 1, b, b == Buckets - 1 ? 0 : b + 1}) {
      for (int e = first_[bucket]; e < first_[bucket + 1]; ++e) {
        const auto& [other, item] = filed_[static_cast<std::size_t>(e)];
        const double d = std::fabs(other - angle);
        if (std::min(d, M_PI - d) <= Reach && visit(item)) return true;
      }
    }
    return false;
  }

  // The direction of a -> b as an angle in [0, pi].
  static double Angle(const KPlanarGrid::Coordinates& a, const KPlanarGrid::Coordinates& b) {
    return std::clamp(KPlanarGrid::LineAngle(a, b), 0.0, M_PI);
  }

  // The items filed by angle as added, with their lines' directions
  // b - a (and their angles in Finish).
  std::vector<int> added_;
  std::vector<double> du_, dv_, addedAngles_;
  // (angle, item) filed by bucket: bucket b holds filed_[first_[b]] ..
  // filed_[first_[b + 1] - 1].
  std::vector<std::pair<double, int>> filed_;
  std::vector<int> first_;
  std::vector<int> steep_;
  // The angle of each item with one, -1 for the others.
  std::vector<double> angles_;
};

// The few items used last, the latest first.
class RecentItems {
 public:
  void Use(int item) {
    int* end = std::find(items_, items_ + Kept - 1, item);
    std::copy_backward(items_, end, end + 1);
    items_[0] = item;
  }
  // Whether visit(item) is true for one of them.
  template <class Visit>
  bool Any(Visit visit) const {
    for (int item : items_) {
      if (item >= 0 && visit(item)) return true;
    }
    return false;
  }
  // Whether visit is true for an item beside one of them (before[i] and
  // after[i] name the items beside item i, or -1).
  template <class Visit>
  bool AnyBeside(const std::vector<int>& before, const std::vector<int>& after, Visit visit) const {
    int kept[Kept];
    std::copy(items_, items_ + Kept, kept);
    for (int item : kept) {
      if (item < 0) continue;
      const int b = before[static_cast<std::size_t>(item)];
      const int a = after[static_cast<std::size_t>(item)];
      if ((b >= 0 && visit(b)) || (a >= 0 && visit(a))) return true;
    }
    return false;
  }

 private:
  static constexpr int Kept = 4;
  int items_[Kept] = {-1, -1, -1, -1};
};

// The arc cosine just below 1, where the small angles between far points
// lie, as a short series: acos(1 - 2t) = 2 sqrt(t) (1 + t/6 + 3t^2/40 +
// 5t^3/112 + 35t^4/1152 + ...), the coefficients of arcsin(s) / s in s^2,
// within a relative 1e-15 of the true value for t <= 2^-6 (the terms left
// out are below 1e-18, the rounding of the positive terms a few units of
// the last place). Its float is the float of std::acos wherever no
// rounding boundary of float lies within a relative 1e-14 of the series'
// value. At 1 and above (rounding takes a dot product of unit vectors
// there, and std::acos is given it clamped to 1) the arc cosine is +0
// exactly. False (out untouched) where neither decides: then std::acos
// does. Free of branches, so that loops over it run in vector registers.
inline bool SeriesAcos(float value, float& out) {
  constexpr float NearOne = 1.0f - 0x1p-5f;
  const bool near = value >= NearOne && value < 1.0f;
  const double t = near ? (1.0 - value) * 0.5 : 0x1p-12;
  // c[k] = (2k)! / (4^k (k!)^2 (2k + 1)).
  constexpr double c1 = 1.0 / 6, c2 = 3.0 / 40, c3 = 5.0 / 112, c4 = 35.0 / 1152;
  constexpr double c5 = 63.0 / 2816, c6 = 231.0 / 13312, c7 = 143.0 / 10240;
  constexpr double c8 = 6435.0 / 557056;
  const double t2 = t * t;
  const double t4 = t2 * t2;
  const double series =
      ((1.0 + t * c1) + t2 * (c2 + t * c3)) + t4 * (((c4 + t * c5) + t2 * (c6 + t * c7)) + t4 * c8);
  const double y = 2.0 * std::sqrt(t) * series;
  const float f = static_cast<float>(y);
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(f);
  // The midpoints to the neighbouring floats, exact in double.
  const double below = (double(std::bit_cast<float>(bits - 1)) + f) * 0.5;
  const double above = (double(std::bit_cast<float>(bits + 1)) + f) * 0.5;
  const bool one = value >= 1.0f;
  const bool decided = one | (near & (y * (1.0 - 1e-14) > below) & (y * (1.0 + 1e-14) < above));
  if (decided) out = one ? 0.0f : f;
  return decided;
}

// The winding test of IsPointInContour on one contour, for many points:
// the plane of each edge and the normal is made once. For a point P, the
// sum over the edges (k, k+1) of the angle between the unit vectors from P
// to v(k) and to v(k+1), added where P lies in front of the edge's plane and
// subtracted elsewhere, in single precision, in contour order. Each unit
// vector is made once and serves the two edges at its vertex. Coordinates
// and coefficients are kept axis by axis, so that the passes of Encloses
// run in vector registers.
class WindingTest {
 public:
  WindingTest(const KContour& contour, const std::vector<KVertex>& vertices,
              const KVector& normal) {
    const std::size_t n = contour.size();
    // The vertices in one walk of the list, the first again at the end;
    // then the planes in a pass that runs in vector registers.
    for (std::vector<float>* v : {&x_, &y_, &z_}) v->resize(n + 1);
    for (std::vector<double>* v : {&a_, &b_, &c_, &d_}) v->resize(n);
    std::size_t k = 0;
    for (const KEdgeVertex& record : contour) {
      const KPoint& pk = Position(vertices, record.index);
      x_[k] = pk.x;
      y_[k] = pk.y;
      z_[k] = pk.z;
      ++k;
    }
    if (n != 0) {
      x_[n] = x_[0];
      y_[n] = y_[0];
      z_[n] = z_[0];
    }
    MakePlanes(n, x_.data(), y_.data(), z_.data(), normal.x, normal.y, normal.z, a_.data(),
               b_.data(), c_.data(), d_.data());
    for (std::vector<float>* v : {&ux_, &uy_, &uz_}) v->resize(n + 1);
    decided_.resize(n);
  }

  bool Encloses(const KPoint& p) const {
    bool inside = false;
    Encloses(&p, 1, &inside);
    return inside;
  }
  // Encloses for count points, into inside[0 .. count). The float sums of
  // up to Batch points run side by side: each is the same chain of
  // additions in contour order, and the chains of several points overlap
  // where one alone would wait for each addition in turn.
  void Encloses(const KPoint* points, std::size_t count, bool* inside) const {
    const std::size_t n = a_.size();
    if (n == 0) {
      std::fill(inside, inside + count, false);
      return;
    }
    const std::size_t rows = std::min(Batch, count);
    if (angles_.size() < rows * n) angles_.resize(rows * n);
    for (std::size_t first = 0; first < count; first += Batch) {
      const std::size_t batch = std::min(Batch, count - first);
      for (std::size_t j = 0; j < batch; ++j) Angles(points[first + j], angles_.data() + j * n);
      float sums[Batch] = {};
      // Rows past the batch repeat the first; their sums are not read.
      const float* row[Batch];
      for (std::size_t j = 0; j < Batch; ++j) row[j] = angles_.data() + (j < batch ? j : 0) * n;
      for (std::size_t k = 0; k < n; ++k) {
        for (std::size_t j = 0; j < Batch; ++j) sums[j] += row[j][k];
      }
      for (std::size_t j = 0; j < batch; ++j) {
        const double sum = sums[j];
        inside[first + j] = std::fabs(FullTurn - sum) < 0.01 || std::fabs(sum + FullTurn) < 0.01;
      }
    }
  }

 private:
  static constexpr double FullTurn = 6.283185307179586;
  static constexpr std::size_t Batch = 8;

  // The signed angle of every edge seen from p, into angles[0 .. n), in
  // three passes: the unit vectors from p to every vertex (KVector::Set
  // and KVector::Normalize written out, the same roundings; the identity
  // tests hold this form to the KVector one), the first again at the end
  // for the closing edge; the signed angle of each edge where the series
  // decides it; std::acos for the others.
  void Angles(const KPoint& p, float* angles) const {
    const std::size_t n = a_.size();
    const double px = p.x, py = p.y, pz = p.z;
    UnitVectors(n, x_.data(), y_.data(), z_.data(), p.x, p.y, p.z, ux_.data(), uy_.data(),
                uz_.data());
    SeriesAngles(n, ux_.data(), uy_.data(), uz_.data(), a_.data(), b_.data(), c_.data(), d_.data(),
                 px, py, pz, angles, decided_.data());
    for (std::size_t k = 0; k < n; ++k) {
      // Eight flags at a time where all are set.
      if (k % 8 == 0 && k + 8 <= n) {
        std::uint64_t word;
        std::memcpy(&word, decided_.data() + k, sizeof word);
        if (word == 0x0101010101010101u) {
          k += 7;
          continue;
        }
      }
      if (decided_[k]) continue;
      float angle =
          static_cast<float>(std::acos(std::clamp(double(Dot(ux_, uy_, uz_, k)), -1.0, 1.0)));
      if (!InFront(a_, b_, c_, d_, k, px, py, pz)) angle = -angle;
      angles[k] = angle;
    }
  }
  // The plane of each edge k -> k + 1 of the n edges (the vertices with the
  // first again at the end) and the normal, as FastPlane::Set makes it
  // from pk, pk1 and pk1 + normal.
  __attribute__((target_clones("avx512f", "avx2", "default"))) static void MakePlanes(
      std::size_t n, const float* __restrict x, const float* __restrict y,
      const float* __restrict z, float nx, float ny, float nz, double* __restrict a,
      double* __restrict b, double* __restrict c, double* __restrict d) {
    for (std::size_t k = 0; k < n; ++k) {
      const double x1 = x[k], y1 = y[k], z1 = z[k];
      const double x2 = x[k + 1], y2 = y[k + 1], z2 = z[k + 1];
      const double x3 = static_cast<float>(x2 + nx);
      const double y3 = static_cast<float>(y2 + ny);
      const double z3 = static_cast<float>(z2 + nz);
      FastPlane::Coefficients(x1, y1, z1, x2, y2, z2, x3, y3, z3, a[k], b[k], c[k], d[k]);
    }
  }
  // The dot product of the unit vectors at edge k's ends, as KVector::Dot
  // rounds it.
  template <class Floats>
  static float Dot(const Floats& ux, const Floats& uy, const Floats& uz, std::size_t k) {
    return static_cast<float>(double(ux[k]) * ux[k + 1] + double(uy[k]) * uy[k + 1] +
                              double(uz[k]) * uz[k + 1]);
  }
  // Whether (px, py, pz) lies in front of edge k's plane, as
  // FastPlane::IsInFront decides.
  template <class Doubles>
  static bool InFront(const Doubles& a, const Doubles& b, const Doubles& c, const Doubles& d,
                      std::size_t k, double px, double py, double pz) {
    return a[k] * px + b[k] * py + c[k] * pz + d[k] > -KPlane::Tolerance;
  }
  // The unit vectors from (px, py, pz) to the n vertices. The differences,
  // the reciprocal and the products are float operations: each one rounded
  // from double, where it is exact or rounded once, is the float operation
  // (the double holds more than twice a float's digits). Only the squared
  // length, a sum of three, needs the double.
  __attribute__((target_clones("avx512f", "avx2", "default"))) static void UnitVectors(
      std::size_t n, const float* __restrict x0, const float* __restrict y0,
      const float* __restrict z0, float px, float py, float pz, float* __restrict ux,
      float* __restrict uy, float* __restrict uz) {
    for (std::size_t k = 0; k < n; ++k) {
      const float x = x0[k] - px;
      const float y = y0[k] - py;
      const float z = z0[k] - pz;
      const float length =
          static_cast<float>(std::sqrt(double(x) * x + double(y) * y + double(z) * z));
      const float factor = length == 0.0f ? 0.0f : 1.0f / length;
      ux[k] = x * factor;
      uy[k] = y * factor;
      uz[k] = z * factor;
    }
    ux[n] = ux[0];
    uy[n] = uy[0];
    uz[n] = uz[0];
  }
  // The signed angles of the n edges that SeriesAcos decides, and which
  // ones it does.
  __attribute__((target_clones("avx512f", "avx2", "default"))) static void SeriesAngles(
      std::size_t n, const float* __restrict ux, const float* __restrict uy,
      const float* __restrict uz, const double* __restrict a, const double* __restrict b,
      const double* __restrict c, const double* __restrict d, double px, double py, double pz,
      float* __restrict angles, char* __restrict decided) {
    for (std::size_t k = 0; k < n; ++k) {
      float angle = 0.0f;
      decided[k] = SeriesAcos(Dot(ux, uy, uz, k), angle);
      angles[k] = InFront(a, b, c, d, k, px, py, pz) ? angle : -angle;
    }
  }

  // The vertices, the first again at the end.
  std::vector<float> x_, y_, z_;
  // The plane of each edge k -> k + 1 and the normal.
  std::vector<double> a_, b_, c_, d_;
  // Scratch of Encloses.
  mutable std::vector<float> ux_, uy_, uz_;
  mutable std::vector<float> angles_;
  mutable std::vector<char> decided_;
};

// A record of the contour in the ear search: a ring of nodes, linked both
// ways (next is -1 once the record is cut off), with the position of the
// record's vertex, its place (u, v) in the grid's frame and its filing in
// the grid (the number of its insertion). The records themselves, which
// only the faces read, are kept apart.
struct EarNode {
  KPoint position;
  std::int32_t index;
  std::int32_t prev;
  std::int32_t next;
  std::int32_t filing;
  double u;
  double v;
};

// The ends of the edges of the filings of the grid, coordinate by
// coordinate (a filing's edge runs from (x0, y0, z0)[f] to (x1, y1, z1)[f]),
// with Padding more at the end: the side tests run four at a time over
// whole groups.
struct FilingEnds {
  static constexpr std::size_t Padding = 4;
  std::vector<double> x0, y0, z0, x1, y1, z1;

  // Room for filings, the padding at zero.
  void Resize(std::size_t filings) {
    for (std::vector<double>* v : {&x0, &y0, &z0, &x1, &y1, &z1}) {
      v->resize(filings + Padding);
      std::fill(v->end() - Padding, v->end(), 0.0);
    }
  }
};

// The side planes of the crossing check's edges, coefficient by
// coefficient (as FastPlane), how the candidates of each edge are found,
// whether it tests the later edges of its cells with its plane (tests[k],
// the filed ones), and where its planes are once its end planes are made
// (slot[k], -1 before): the few edges that need them lie side by side.
struct SidePlanes {
  // Filed: by place and direction; Short: against every later edge;
  // Empty: a point, whose plane crosses nothing.
  enum Kind : std::uint8_t { Filed, Short, Empty };
  std::vector<double> a, b, c, d;
  std::vector<std::uint8_t> kind;
  std::vector<char> tests;
  std::vector<int> slot;

  void Resize(std::size_t edges) {
    for (std::vector<double>* v : {&a, &b, &c, &d}) v->resize(edges);
    kind.resize(edges);
    tests.resize(edges);
    slot.assign(edges, -1);
  }
  // Whether edge m's ends lie on both sides of edge k's plane, as
  // FastPlane::IsInFront decides.
  bool Straddles(std::size_t k, const KPoint& p0, const KPoint& p1) const {
    return InFront(k, p0) != InFront(k, p1);
  }
  bool InFront(std::size_t k, const KPoint& p) const {
    return a[k] * p.x + b[k] * p.y + c[k] * p.z + d[k] > -KPlane::Tolerance;
  }
  FastPlane Plane(std::size_t k) const {
    FastPlane plane;
    plane.a = a[k];
    plane.b = b[k];
    plane.c = c[k];
    plane.d = d[k];
    return plane;
  }
};

// The side planes of the n - 1 edges k -> k + 1 of points along the
// direction (dx, dy, dz), as FastPlane::Set(pk, pk1, pk1 + direction)
// makes them, and their kinds: empty where the ends coincide, short where
// their distance in the plane (Distance) is below shortEdge. The last
// item, n - 1, is left to the caller. Without branches, so that the loop
// runs in vector registers.
__attribute__((target_clones("avx2", "default"))) void MakeSidePlanes(
    std::size_t n, const KPoint* __restrict points, const KPlanarGrid::Coordinates* __restrict at,
    float dx, float dy, float dz, double shortEdge, double* __restrict pa, double* __restrict pb,
    double* __restrict pc, double* __restrict pd, std::uint8_t* __restrict kind,
    char* __restrict tests) {
  for (std::size_t k = 0; k + 1 < n; ++k) {
    const double x1 = points[k].x, y1 = points[k].y, z1 = points[k].z;
    const double x2 = points[k + 1].x, y2 = points[k + 1].y, z2 = points[k + 1].z;
    const double x3 = static_cast<float>(x2 + dx);
    const double y3 = static_cast<float>(y2 + dy);
    const double z3 = static_cast<float>(z2 + dz);
    FastPlane::Coefficients(x1, y1, z1, x2, y2, z2, x3, y3, z3, pa[k], pb[k], pc[k], pd[k]);
    const double du = at[k + 1].u - at[k].u;
    const double dv = at[k + 1].v - at[k].v;
    const bool empty = (x1 == x2) & (y1 == y2) & (z1 == z2);
    const bool brief = std::sqrt(du * du + dv * dv) < shortEdge;
    const std::uint8_t type = empty   ? SidePlanes::Empty
                              : brief ? SidePlanes::Short
                                      : SidePlanes::Filed;
    kind[k] = type;
    tests[k] = type == SidePlanes::Filed;
  }
}

// Writes to out the pairs (x, y), first <= x < y < last, of positions of
// the filings of one cell where edge x tests (sides.tests) and edge y has
// its ends on both sides of edge x's side plane, as FastPlane::IsInFront
// decides, and returns how many (at most (last - first) (last - first -
// 1) / 2). The side tests run without branches, four at a time in vector
// registers where the processor has them, into flags (rounded up to four
// of them, reading into the padding); the pairs are taken from the flags
// after.
__attribute__((target_clones("avx2", "default"))) std::size_t CellStraddles(
    const FilingEnds& ends, const int* __restrict filed, const SidePlanes& sides, std::size_t first,
    std::size_t last, std::int64_t* __restrict flags, std::pair<int, int>* __restrict out) {
  std::size_t kept = 0;
  for (std::size_t x = first; x + 1 < last; ++x) {
    const std::size_t k = static_cast<std::size_t>(filed[x]);
    if (!sides.tests[k]) continue;
    const double a = sides.a[k], b = sides.b[k], c = sides.c[k], d = sides.d[k];
    const double* __restrict x0 = ends.x0.data() + x + 1;
    const double* __restrict y0 = ends.y0.data() + x + 1;
    const double* __restrict z0 = ends.z0.data() + x + 1;
    const double* __restrict x1 = ends.x1.data() + x + 1;
    const double* __restrict y1 = ends.y1.data() + x + 1;
    const double* __restrict z1 = ends.z1.data() + x + 1;
    const std::size_t count = last - x - 1;
    const std::size_t groups = (count + 3) & ~std::size_t(3);
    for (std::size_t i = 0; i < groups; ++i) {
      const bool front0 = a * x0[i] + b * y0[i] + c * z0[i] + d > -KPlane::Tolerance;
      const bool front1 = a * x1[i] + b * y1[i] + c * z1[i] + d > -KPlane::Tolerance;
      flags[i] = front0 != front1 ? 1 : 0;
    }
    for (std::size_t i = 0; i < count; ++i) {
      out[kept] = {static_cast<int>(x), static_cast<int>(x + 1 + i)};
      kept += static_cast<std::size_t>(flags[i]);
    }
  }
  return kept;
}

// The arrays of the indexed searches, kept from one search to the next on
// each thread: a large contour's would otherwise be fresh memory each time,
// paid for in page faults. The searches never run inside one another.
struct SearchScratch {
  KPlanarGrid grid;
  DirectionIndex directions;
  std::vector<int> ids;
  std::vector<KPoint> points;
  std::vector<KPlanarGrid::Coordinates> at;
  std::vector<KEdgeVertex> earRecords;
  std::vector<EarNode> nodes;
  std::vector<BridgeEdge> bridgeEdges;
  std::vector<KPlanarGrid::Coordinates> bridgePlaces;
  std::vector<int> bridges;
  std::vector<char> bridgeUsed;
  std::vector<int> edgeBefore;
  std::vector<int> edgeAfter;
  // The planes of the edges of the crossing check whose end planes a
  // candidate needs.
  std::vector<EdgePlanes<FastPlane>> crossingEdges;
  FilingEnds filingEnds;
  std::vector<std::int64_t> straddles;
  SidePlanes sidePlanes;
  std::vector<std::pair<int, int>> cellPairs;
};

SearchScratch& Scratch() {
  thread_local SearchScratch scratch;
  return scratch;
}

}  // namespace

float KTriangulation::SafeAcos(float value) {
  float angle;
  if (SeriesAcos(value, angle)) return angle;
  return static_cast<float>(std::acos(std::clamp(double(value), -1.0, 1.0)));
}

bool KTriangulation::ComputeContourNormal(const KContour& contour,
                                          const std::vector<KVertex>& vertices,
                                          KVector& out) const {
  out = KVector();
  if (contour.size() >= 3) {
    auto it = contour.begin();
    const KPoint& p0 = Position(vertices, it->index);
    ++it;
    for (auto next = std::next(it); next != contour.end(); ++it, ++next) {
      const KPoint& pk = Position(vertices, it->index);
      const KPoint& pk1 = Position(vertices, next->index);
      out += CornerNormal(p0, pk, pk1);
    }
  }
  KVector unit = out;
  unit.Normalize();
  return !(unit.Dot(normal) > 0.0f);
}

bool KTriangulation::IsReflexCorner(const KPoint& prev, const KPoint& cur,
                                    const KPoint& next) const {
  return CornerNormal(prev, cur, next).Dot(normal) < 0.0f;
}

bool KTriangulation::IsVertexInTriangle(const KContour& contour,
                                        const std::vector<KVertex>& vertices, int i0, int i1,
                                        int i2) const {
  const TrianglePlanes<KPlane> prism(Position(vertices, i0), Position(vertices, i1),
                                     Position(vertices, i2));
  for (const KEdgeVertex& r : contour) {
    if (r.index == i0 || r.index == i1 || r.index == i2) continue;
    if (prism.Contains(Position(vertices, r.index))) return true;
  }
  return false;
}

bool KTriangulation::HasEdgeCrossing(const KContour& contour, const std::vector<KVertex>& vertices,
                                     const KVector& direction) const {
  if (UseIndex(method_, contour.size())) {
    bool done = false;
    const bool crossing = HasEdgeCrossingIndexed(contour, vertices, direction, done);
    if (done) return crossing;
  }
  return HasEdgeCrossingPlain(contour, vertices, direction);
}

namespace {

// The plain crossing scan over the records r[0..n), with the planes of
// Plane.
template <class Plane>
bool AnyEdgeCrossing(const KEdgeVertex* r, std::size_t n, const std::vector<KVertex>& vertices,
                     const KVector& direction) {
  // The end planes of an edge are made only once another edge straddles its
  // side plane, the only case that reads them: the same answers as Crosses.
  for (std::size_t k = 0; k + 2 < n; ++k) {
    const KPoint& pk = Position(vertices, r[k].index);
    const KPoint& pk1 = Position(vertices, r[k + 1].index);
    EdgePlanes<Plane> planes(pk, pk1, direction, typename EdgePlanes<Plane>::SideOnly{});
    bool ends = false;
    for (std::size_t m = k + 2; m < n; ++m) {
      const std::size_t m1 = (m + 1) % n;
      if (r[k].index == r[m].index || r[k].index == r[m1].index || r[k + 1].index == r[m].index ||
          r[k + 1].index == r[m1].index) {
        continue;
      }
      const KPoint& pm = Position(vertices, r[m].index);
      const KPoint& pm1 = Position(vertices, r[m1].index);
      if (!planes.Straddles(pm, pm1)) continue;
      if (!ends) {
        planes.SetEnds(pk, pk1, direction);
        ends = true;
      }
      if (planes.CrossesStraddling(pm, pm1)) return true;
    }
  }
  return false;
}

}  // namespace

bool KTriangulation::HasEdgeCrossingPlain(const KContour& contour,
                                          const std::vector<KVertex>& vertices,
                                          const KVector& direction) const {
  // Small polygons, as in TriangulatePlain: the records on the stack and the
  // lean planes, unless the plain form is forced.
  if (contour.size() <= SmallContour && method_ == Method::Automatic) {
    KEdgeVertex r[SmallContour];
    std::copy(contour.begin(), contour.end(), r);
    return AnyEdgeCrossing<FastPlane>(r, contour.size(), vertices, direction);
  }
  const std::vector<KEdgeVertex> r(contour.begin(), contour.end());
  return AnyEdgeCrossing<KPlane>(r.data(), r.size(), vertices, direction);
}

bool KTriangulation::HasEdgeCrossingIndexed(const KContour& contour,
                                            const std::vector<KVertex>& vertices,
                                            const KVector& direction, bool& done) const {
  done = false;
  const std::size_t n = contour.size();
  if (n < 4) return false;
  if (direction.x == 0.0f && direction.y == 0.0f && direction.z == 0.0f) {
    // The plane of every edge is empty: nothing can cross.
    done = true;
    return false;
  }
  // The records' vertex indices and positions side by side in contour
  // order, the first again at the end: edge m runs from m to m + 1.
  SearchScratch& scratch = Scratch();
  std::vector<int>& ids = scratch.ids;
  std::vector<KPoint>& points = scratch.points;
  ids.resize(n + 1);
  points.resize(n + 1);
  std::size_t i = 0;
  for (const KEdgeVertex& record : contour) {
    ids[i] = record.index;
    points[i] = Position(vertices, record.index);
    ++i;
  }
  ids[n] = ids[0];
  points[n] = points[0];
  KPlanarGrid& grid = scratch.grid;
  grid.SetFrame(direction);
  std::vector<KPlanarGrid::Coordinates>& at = scratch.at;
  at.resize(n + 1);
  for (std::size_t j = 0; j < n; ++j) at[j] = grid.Project(points[j]);
  at[n] = at[0];
  const Extents extents = ChainExtents(points.data(), at.data(), n);
  SegmentMargins margins;
  const double length =
      std::sqrt(double(direction.x) * direction.x + double(direction.y) * direction.y +
                double(direction.z) * direction.z);
  if (!margins.Set(extents, length)) return false;
  done = true;

  // A quarter as many cells as edges: the side tests of a cell run in one
  // call without branches, so fuller cells pay for the fewer filings to
  // make and sweep.
  grid.Build(extents.umin, extents.vmin, extents.umax, extents.vmax, n / 4, n);
  DirectionIndex& directions = scratch.directions;
  directions.Clear(n);
  grid.InsertChain(n, at.data(), margins.margin);
  directions.AddChain(n, points.data(), at.data(), margins.tilt);
  grid.FinishInserting();
  directions.Finish();

  // The side plane of every edge, and the planes at its ends once a
  // candidate needs them; which edges are short (tested against every
  // later edge) or empty (their plane crosses nothing).
  std::vector<EdgePlanes<FastPlane>>& edges = scratch.crossingEdges;
  edges.clear();
  SidePlanes& sides = scratch.sidePlanes;
  sides.Resize(n);
  MakeSidePlanes(n, points.data(), at.data(), direction.x, direction.y, direction.z,
                 margins.shortEdge, sides.a.data(), sides.b.data(), sides.c.data(), sides.d.data(),
                 sides.kind.data(), sides.tests.data());
  sides.kind[n - 1] = SidePlanes::Empty;
  sides.tests[n - 1] = 0;
  // The test of an edge m >= k + 2 that straddles the plane of edge k.
  auto crossesStraddling = [&](std::size_t k, std::size_t m) {
    if (ids[k] == ids[m] || ids[k] == ids[m + 1] || ids[k + 1] == ids[m] ||
        ids[k + 1] == ids[m + 1]) {
      return false;
    }
    int& slot = sides.slot[k];
    if (slot < 0) {
      slot = static_cast<int>(edges.size());
      edges.emplace_back();
      EdgePlanes<FastPlane>& planes = edges.back();
      planes.s = sides.Plane(k);
      planes.SetEnds(points[k], points[k + 1], direction);
    }
    return edges[static_cast<std::size_t>(slot)].CrossesStraddling(points[m], points[m + 1]);
  };
  // The side test first: it turns most candidates away.
  auto test = [&](std::size_t k, std::size_t m) {
    return m >= k + 2 && sides.Straddles(k, points[m], points[m + 1]) && crossesStraddling(k, m);
  };

  // Every pair of edges filed in one cell, the lower edge's plane against
  // the higher edge's ends (a cell holds its edges in rising order). The
  // ends of the filings lie side by side, so that the side tests run
  // without branches over a cell (their outcomes are too mixed to
  // predict); the few that straddle take the rest of the test. A pair
  // that shares several cells is tested in each: the same answer.
  const std::size_t filings = grid.FilingCount();
  const int* filed = grid.Filings();
  FilingEnds& ends = scratch.filingEnds;
  ends.Resize(filings);
  for (std::size_t f = 0; f < filings; ++f) {
    const std::size_t m = static_cast<std::size_t>(filed[f]);
    ends.x0[f] = points[m].x;
    ends.y0[f] = points[m].y;
    ends.z0[f] = points[m].z;
    ends.x1[f] = points[m + 1].x;
    ends.y1[f] = points[m + 1].y;
    ends.z1[f] = points[m + 1].z;
  }
  std::vector<std::int64_t>& straddles = scratch.straddles;
  std::vector<std::pair<int, int>>& pairs = scratch.cellPairs;
  for (int c = 0; c < grid.CellCount(); ++c) {
    const std::size_t first = static_cast<std::size_t>(grid.CellFirst(c));
    const std::size_t last = static_cast<std::size_t>(grid.CellLast(c));
    const std::size_t size = last - first;
    if (size < 2) continue;
    if (pairs.size() < size * (size - 1) / 2) pairs.resize(size * (size - 1) / 2);
    if (straddles.size() < size + FilingEnds::Padding) straddles.resize(size + FilingEnds::Padding);
    const std::size_t straddling =
        CellStraddles(ends, filed, sides, first, last, straddles.data(), pairs.data());
    for (std::size_t i = 0; i < straddling; ++i) {
      const std::size_t k = static_cast<std::size_t>(filed[pairs[i].first]);
      const std::size_t m = static_cast<std::size_t>(filed[pairs[i].second]);
      if (m >= k + 2 && crossesStraddling(k, m)) return true;
    }
  }
  for (std::size_t k = 0; k + 1 < n; ++k) {
    switch (sides.kind[k]) {
      case SidePlanes::Empty:
        break;
      case SidePlanes::Short:
        for (std::size_t m = k + 2; m < n; ++m) {
          if (test(k, m)) return true;
        }
        break;
      case SidePlanes::Filed: {
        auto visit = [&](int item) { return test(k, static_cast<std::size_t>(item)); };
        if (directions.IsFiled(static_cast<int>(k))) {
          // Its nearly parallel edges are met in the pairs below.
          if (directions.VisitSteep(visit)) return true;
        } else if (directions.VisitNearlyParallel(static_cast<int>(k), at[k], at[k + 1], visit)) {
          return true;
        }
        break;
      }
    }
  }
  // The edges nearly parallel to each other, pair by pair: the lower one's
  // plane against the higher one's ends. The side test decides without a
  // branch; the rare pair that straddles takes the rest.
  return directions.VisitFiledPairs([&](int i, int j) {
    const std::size_t k = static_cast<std::size_t>(std::min(i, j));
    const std::size_t m = static_cast<std::size_t>(std::max(i, j));
    const int candidate = int(m >= k + 2) & int(sides.kind[k] == SidePlanes::Filed) &
                          int(sides.Straddles(k, points[m], points[m + 1]));
    return candidate != 0 && crossesStraddling(k, m);
  });
}

int KTriangulation::Triangulate(KContour& contour, const std::vector<KVertex>& vertices,
                                std::vector<KFace>& faces, const KVector& reference, bool twoSided,
                                int backOffset, bool checkCrossings) {
  const int n = static_cast<int>(contour.size());
  if (n < 3) return 0;
  if (const KEdgeVertex* bad = InvalidIndex(contour, vertices)) {
    WriteErrorLog("ST: Vertex index out of range %d", bad->index);
    return 0;
  }
  if (checkCrossings && HasEdgeCrossing(contour, vertices, reference)) {
    WriteErrorLog("ST: Edge crossing %d", n);
    return 0;
  }
  bool orientation = false;
  if (reference.Length() < 0.00001f) {
    KVector out;
    ComputeContourNormal(contour, vertices, out);
    out.Normalize();
    normal = out;
  } else {
    normal = reference;
    normal.Normalize();
    KVector out;
    orientation = ComputeContourNormal(contour, vertices, out);
    if (orientation) normal *= -1.0f;
  }
  if (UseIndex(method_, contour.size())) {
    bool done = false;
    const int result =
        TriangulateIndexed(contour, vertices, faces, orientation, twoSided, backOffset, done);
    if (done) return result;
  }
  return TriangulatePlain(contour, vertices, faces, orientation, twoSided, backOffset);
}

int KTriangulation::TriangulatePolygon(const std::int32_t* corners, std::size_t n,
                                       const std::vector<KVertex>& vertices,
                                       std::vector<KFace>& faces, bool reversed,
                                       bool checkCrossings) {
  if (n > SmallContour || method_ != Method::Automatic) {
    KContour contour;
    for (std::size_t i = 0; i < n; ++i) contour.emplace_back(corners[i], 1, 0);
    for (const KEdgeVertex& r : contour) {
      if (r.index < 0 || static_cast<std::size_t>(r.index) >= vertices.size()) {
        WriteErrorLog("ST: Vertex index out of range %d", r.index);
        return 0;
      }
    }
    KVector reference;
    ComputeContourNormal(contour, vertices, reference);
    if (reversed) reference *= -1.0f;
    return Triangulate(contour, vertices, faces, reference, false, 0, checkCrossings);
  }
  // Triangulate and the lean TriangulatePlain over the records on the stack:
  // the same arithmetic in the same order, a removed record shifting the
  // later ones down as the list's erase leaves them.
  if (n < 3) return 0;
  KEdgeVertex r[SmallContour];
  for (std::size_t i = 0; i < n; ++i) {
    if (corners[i] < 0 || static_cast<std::size_t>(corners[i]) >= vertices.size()) {
      WriteErrorLog("ST: Vertex index out of range %d", corners[i]);
      return 0;
    }
    r[i] = KEdgeVertex(corners[i], 1, 0);
  }
  // ComputeContourNormal's sum. A quad keeps its two corner normals, which
  // are those of its cut's reflex tests too.
  KVector sum;
  KVector quadCorners[2];
  const KPoint& p0 = Position(vertices, r[0].index);
  for (std::size_t k = 1; k + 1 < n; ++k) {
    const KVector corner =
        CornerNormal(p0, Position(vertices, r[k].index), Position(vertices, r[k + 1].index));
    if (n == 4) quadCorners[k - 1] = corner;
    sum += corner;
  }
  KVector reference = sum;
  if (reversed) reference *= -1.0f;
  if (checkCrossings && AnyEdgeCrossing<FastPlane>(r, n, vertices, reference)) {
    WriteErrorLog("ST: Edge crossing %d", static_cast<int>(n));
    return 0;
  }
  bool orientation = false;
  // KVector::Normalize of the sum and of the reference with one length: the
  // reference's parts are the sum's or their negations, whose squares are
  // the same.
  const float length = sum.Length();
  const float factor = length == 0.0f ? 0.0f : static_cast<float>(1.0 / length);
  KVector unit = sum;
  unit *= factor;
  if (length < 0.00001f) {
    normal = unit;
  } else {
    normal = reference;
    normal *= factor;
    orientation = !(unit.Dot(normal) > 0.0f);
    if (orientation) normal *= -1.0f;
  }

  const std::size_t first = faces.size();
  ReserveFaces(faces, n - 2);
  if (n == 4 && CutQuad(r, vertices, quadCorners, normal, orientation, faces)) return 2;
  std::size_t size = n;
  std::size_t start = 0;
  std::size_t failures = 0;
  auto following = [&](std::size_t i) { return i + 1 == size ? 0 : i + 1; };
  while (size > 2) {
    const std::size_t prev = start;
    const std::size_t cur = following(prev);
    const std::size_t next = following(cur);
    const int i0 = r[prev].index;
    const int i1 = r[cur].index;
    const int i2 = r[next].index;
    // The corner's normal, made once for IsReflexCorner and the prism.
    const KVector corner =
        CornerNormal(Position(vertices, i0), Position(vertices, i1), Position(vertices, i2));
    bool ear = !(corner.Dot(normal) < 0.0f) &&
               !CornersMeet(i0, i1, i2, Position(vertices, i0), Position(vertices, i1),
                            Position(vertices, i2));
    if (ear && size > 3) {
      const TrianglePlanes<FastPlane> prism(Position(vertices, i0), Position(vertices, i1),
                                            Position(vertices, i2), corner);
      for (std::size_t j = 0; j < size && ear; ++j) {
        const int index = r[j].index;
        if (index == i0 || index == i1 || index == i2) continue;
        if (prism.Contains(Position(vertices, index))) ear = false;
      }
    }
    if (ear) {
      const bool lastTriangle = size == 3;
      WriteFaces(faces, orientation, r[prev], r[cur], r[next], lastTriangle, false, 0);
      if (lastTriangle) return static_cast<int>(faces.size() - first);
      r[cur] = r[prev];
      r[cur].edgeFlag = 0;
      std::copy(r + prev + 1, r + size, r + prev);
      --size;
      start = cur > prev ? cur - 1 : cur;
      failures = 0;
    } else {
      start = following(start);
      if (++failures == size) {
        WriteErrorLog("ST: Triangulation problem. Left %d", static_cast<int>(size));
        faces.resize(first);
        return 0;
      }
    }
  }
  faces.resize(first);
  return 0;
}

int KTriangulation::TriangulatePlain(KContour& contour, const std::vector<KVertex>& vertices,
                                     std::vector<KFace>& faces, bool orientation, bool twoSided,
                                     int backOffset) {
  const std::size_t n = contour.size();
  const std::size_t first = faces.size();
  ReserveFaces(faces, twoSided ? 2 * (n - 2) : n - 2);
  // Triangles, quads and other small polygons, which models hold by the
  // million: the ear test builds its prism with the lean plane arithmetic
  // (the same planes bit for bit, without KPlane's stored points and unit
  // normal). The forced plain form keeps KPlane, so the two can be compared.
  const bool lean = n <= SmallContour && method_ == Method::Automatic;
  auto inTriangle = [&](int i0, int i1, int i2) {
    if (!lean) return IsVertexInTriangle(contour, vertices, i0, i1, i2);
    if (contour.size() == 3) return false;
    const TrianglePlanes<FastPlane> prism(Position(vertices, i0), Position(vertices, i1),
                                          Position(vertices, i2));
    for (const KEdgeVertex& r : contour) {
      if (r.index == i0 || r.index == i1 || r.index == i2) continue;
      if (prism.Contains(Position(vertices, r.index))) return true;
    }
    return false;
  };
  std::size_t failures = 0;
  auto following = [&](KContour::iterator it) {
    ++it;
    return it == contour.end() ? contour.begin() : it;
  };
  auto start = contour.begin();
  while (contour.size() > 2) {
    const auto prev = start;
    const auto cur = following(prev);
    const auto next = following(cur);
    const bool ear =
        !IsReflexCorner(Position(vertices, prev->index), Position(vertices, cur->index),
                        Position(vertices, next->index)) &&
        !CornersMeet(prev->index, cur->index, next->index, Position(vertices, prev->index),
                     Position(vertices, cur->index), Position(vertices, next->index)) &&
        !inTriangle(prev->index, cur->index, next->index);
    if (ear) {
      const bool lastTriangle = contour.size() == 3;
      WriteFaces(faces, orientation, *prev, *cur, *next, lastTriangle, twoSided, backOffset);
      if (lastTriangle) return static_cast<int>(faces.size() - first);
      *cur = *prev;
      cur->edgeFlag = 0;
      contour.erase(prev);
      start = cur;
      failures = 0;
    } else {
      start = following(start);
      if (++failures == contour.size()) {
        WriteErrorLog("ST: Triangulation problem. Left %d", static_cast<int>(contour.size()));
        faces.resize(first);
        return 0;
      }
    }
  }
  faces.resize(first);
  return 0;
}

namespace {

// What the ear test reads of the grid's frame and of the contour's extents.
struct EarFrame {
  double eu[3];
  double ev[3];
  double ew[3];
  double wmin;
  double wmax;
  double magnitude;

  EarFrame(const KPlanarGrid& grid, const Extents& extents)
      : wmin(extents.wmin), wmax(extents.wmax), magnitude(extents.Magnitude()) {
    for (int i = 0; i < 3; ++i) {
      eu[i] = grid.AxisU()[i];
      ev[i] = grid.AxisV()[i];
      ew[i] = grid.AxisW()[i];
    }
  }
};

// TrianglePlanes<FastPlane>(a, b, c, n) for the ear test, with each plane's
// half-plane in the grid's frame: the same operations in the same order for
// each plane, written plane beside plane so that they run side by side.
struct EarPrism {
  FastPlane planes[3];
  KPoint corners[3];
  // Each plane a.p + d > -tolerance, written in the grid's frame with the
  // height w at its most favourable value.
  KPlanarGrid::HalfPlane halves[3];

  EarPrism(const KPoint& p0, const KPoint& p1, const KPoint& p2, const KVector& n,
           const EarFrame& frame)
      : corners{p0, p1, p2} {
    // Plane k runs through corner k, corner k + 1 and corner k + 1 - n.
    double x1[3], y1[3], z1[3], x2[3], y2[3], z2[3], x3[3], y3[3], z3[3];
    for (int k = 0; k < 3; ++k) {
      const KPoint& p = corners[k];
      const KPoint& q = corners[k == 2 ? 0 : k + 1];
      const KPoint r = q - n;
      x1[k] = p.x;
      y1[k] = p.y;
      z1[k] = p.z;
      x2[k] = q.x;
      y2[k] = q.y;
      z2[k] = q.z;
      x3[k] = r.x;
      y3[k] = r.y;
      z3[k] = r.z;
    }
    // FastPlane::Set(p1, p2, p3).
    double a[3], b[3], c[3], d[3];
    for (int k = 0; k < 3; ++k) {
      FastPlane::Coefficients(x1[k], y1[k], z1[k], x2[k], y2[k], z2[k], x3[k], y3[k], z3[k], a[k],
                              b[k], c[k], d[k]);
    }
    for (int k = 0; k < 3; ++k) {
      planes[k].a = a[k];
      planes[k].b = b[k];
      planes[k].c = c[k];
      planes[k].d = d[k];
    }
    const double* eu = frame.eu;
    const double* ev = frame.ev;
    const double* ew = frame.ew;
    for (int k = 0; k < 3; ++k) {
      const double alpha = a[k] * eu[0] + b[k] * eu[1] + c[k] * eu[2];
      const double beta = a[k] * ev[0] + b[k] * ev[1] + c[k] * ev[2];
      const double gamma = a[k] * ew[0] + b[k] * ew[1] + c[k] * ew[2];
      // At least the length of (a, b, c), which is all the slack needs.
      const double length = std::fabs(a[k]) + std::fabs(b[k]) + std::fabs(c[k]);
      const double slack = 1e-15 + 1e-12 * (length * frame.magnitude + std::fabs(d[k]));
      halves[k] = {alpha, beta, -d[k] - std::max(gamma * frame.wmin, gamma * frame.wmax) - slack};
    }
  }
  // TrianglePlanes::Contains.
  bool Contains(const KPoint& p) const {
    for (const FastPlane& plane : planes) {
      if (!plane.IsInFront(p)) return false;
    }
    for (const KPoint& c : corners) {
      if (p.x == c.x && p.y == c.y && p.z == c.z) return false;
    }
    return true;
  }
};

}  // namespace

int KTriangulation::TriangulateIndexed(KContour& contour, const std::vector<KVertex>& vertices,
                                       std::vector<KFace>& faces, bool orientation, bool twoSided,
                                       int backOffset, bool& done) {
  done = false;
  const std::size_t n = contour.size();
  SearchScratch& scratch = Scratch();
  KPlanarGrid& grid = scratch.grid;
  grid.SetFrame(normal);
  std::vector<EarNode>& nodes = scratch.nodes;
  std::vector<KEdgeVertex>& records = scratch.earRecords;
  nodes.clear();
  nodes.reserve(n);
  records.clear();
  records.reserve(n);
  Extents extents;
  for (const KEdgeVertex& r : contour) {
    const KPoint& p = Position(vertices, r.index);
    const int i = static_cast<int>(nodes.size());
    const KPlanarGrid::Coordinates at = grid.Project(p);
    const int count = static_cast<int>(n);
    nodes.push_back(
        {p, r.index, i == 0 ? count - 1 : i - 1, i + 1 == count ? 0 : i + 1, i, at.u, at.v});
    records.push_back(r);
    extents.Add(p, at);
  }
  if (!extents.finite) return 0;
  done = true;
  // A cell for about four records: the records' test by their place in
  // the frame is cheap, so fuller cells pay for the fewer cells a triangle
  // meets.
  grid.Build(extents.umin, extents.vmin, extents.umax, extents.vmax, n / 4, 0);
  for (const EarNode& node : nodes) grid.InsertPoint(node.index, {node.u, node.v, 0.0});
  grid.FinishInserting();
  const EarFrame frame(grid, extents);
  const KVector working = normal;

  // Puts the contour back as the records still alive, in their order.
  auto finish = [&]() {
    KContour::iterator out = contour.begin();
    for (std::size_t i = 0; i < n; ++i) {
      if (nodes[i].next < 0) continue;
      *out = records[i];
      ++out;
    }
    contour.erase(out, contour.end());
  };

  const std::size_t first = faces.size();
  ReserveFaces(faces, twoSided ? 2 * (n - 2) : n - 2);
  std::size_t failures = 0;
  std::size_t size = n;
  // Convex corners tested so far, and those whose triangle held a record.
  std::size_t convex = 0;
  std::size_t blocked = 0;
  // The corner under test, prev - cur - next, with its records' vertices
  // and positions. Both outcomes move on to cur - next - the one after
  // (an ear leaves prev's record in cur's place), so only the node after
  // next is read anew each time.
  int prev = 0;
  int cur = nodes[0].next;
  int next = nodes[static_cast<std::size_t>(cur)].next;
  int i0 = nodes[0].index;
  int i1 = nodes[static_cast<std::size_t>(cur)].index;
  int i2 = nodes[static_cast<std::size_t>(next)].index;
  KPoint p0 = nodes[0].position;
  KPoint p1 = nodes[static_cast<std::size_t>(cur)].position;
  KPoint p2 = nodes[static_cast<std::size_t>(next)].position;
  while (size > 2) {
    // IsReflexCorner, with its normal kept for the prism.
    const KVector corner = CornerNormal(p0, p1, p2);
    bool ear = !(corner.Dot(working) < 0.0f) && !CornersMeet(i0, i1, i2, p0, p1, p2);
    if (ear) {
      const EarPrism prism(p0, p1, p2, corner, frame);
      const KPlanarGrid::HalfPlane(&halves)[3] = prism.halves;
      // Each record first takes the half-planes in the grid's frame, which
      // every record in the prism meets: few records are left. The grid
      // hands the records out a row of cells at a time, the records cut off
      // before among them with u NaN, which no half-plane holds. Where
      // convex corners rarely hold a record, a row's records take that test
      // without branches (which part turns a record away is too mixed to
      // predict) and the row is looked at record by record only when one
      // is left; where they often do, the test stops at the first record
      // inside. Both give the same answer.
      auto holds = [&](int index) {
        if (index == i0 || index == i1 || index == i2) return false;
        return prism.Contains(Position(vertices, index));
      };
      auto across = [&](double u, double v) {
        return int(halves[0].alpha * u + halves[0].beta * v >= halves[0].theta) &
               int(halves[1].alpha * u + halves[1].beta * v >= halves[1].theta) &
               int(halves[2].alpha * u + halves[2].beta * v >= halves[2].theta);
      };
      auto near = [&](int index, double u, double v) {
        return int(index != i0) & int(index != i1) & int(index != i2) & across(u, v);
      };
      // The corners' own filings are hidden from the half-plane tests while
      // the rows are visited: their places read as NaN too, which no
      // half-plane holds, so the branch-free pass needs no test of the
      // records' vertices (near turns those filings away by their vertex
      // anyway). Other records of the corners' vertices, which an outline
      // with bridges repeats, still take the test record by record.
      double& hidden0 = grid.InsertedU(nodes[static_cast<std::size_t>(prev)].filing);
      double& hidden1 = grid.InsertedU(nodes[static_cast<std::size_t>(cur)].filing);
      double& hidden2 = grid.InsertedU(nodes[static_cast<std::size_t>(next)].filing);
      const double shown0 = hidden0;
      const double shown1 = hidden1;
      const double shown2 = hidden2;
      hidden0 = hidden1 = hidden2 = std::numeric_limits<double>::quiet_NaN();
      const bool batches = 8 * blocked < convex;
      ++convex;
      const bool inside = grid.VisitHalfPlanePointRuns(
          halves, [&](const int* items, const double* u, const double* v, int count) {
            if (batches) {
              // Two records at a time, in the two lanes of a vector
              // register, over the end of the run too: the place beyond it
              // can only add a look record by record. One loop without a
              // remainder: its end is the one branch the runs' lengths
              // make hard to predict.
              static_assert(KPlanarGrid::RunPadding >= 1);
              const KPlanarGrid::HalfPlane h0 = halves[0], h1 = halves[1], h2 = halves[2];
              int any = 0;
#if defined(__clang__)
#pragma clang loop vectorize(disable) unroll(disable)
#endif
              for (int k = 0; k < count; k += 2) {
                const double ua = u[k], ub = u[k + 1], va = v[k], vb = v[k + 1];
                const int a = int(h0.alpha * ua + h0.beta * va >= h0.theta) &
                              int(h1.alpha * ua + h1.beta * va >= h1.theta) &
                              int(h2.alpha * ua + h2.beta * va >= h2.theta);
                const int b = int(h0.alpha * ub + h0.beta * vb >= h0.theta) &
                              int(h1.alpha * ub + h1.beta * vb >= h1.theta) &
                              int(h2.alpha * ub + h2.beta * vb >= h2.theta);
                any |= a | b;
              }
              // A record inside may be a corner visited again, which does
              // not count: the row is looked at once more, record by
              // record.
              if (any == 0) return false;
            }
            for (int k = 0; k < count; ++k) {
              if (near(items[k], u[k], v[k]) != 0 && holds(items[k])) return true;
            }
            return false;
          });
      hidden2 = shown2;
      hidden1 = shown1;
      hidden0 = shown0;
      if (inside) ++blocked;
      ear = !inside;
    }
    const std::size_t sp = static_cast<std::size_t>(prev);
    const std::size_t sc = static_cast<std::size_t>(cur);
    if (ear) {
      const bool lastTriangle = size == 3;
      WriteFaces(faces, orientation, records[sp], records[sc],
                 records[static_cast<std::size_t>(next)], lastTriangle, twoSided, backOffset);
      if (lastTriangle) {
        finish();
        return static_cast<int>(faces.size() - first);
      }
      // cur's place takes prev's record; the vertex of cur leaves.
      EarNode& c = nodes[sc];
      grid.HidePoint(c.filing);
      const EarNode& p = nodes[sp];
      records[sc] = records[sp];
      records[sc].edgeFlag = 0;
      c.index = p.index;
      c.filing = p.filing;
      c.position = p.position;
      c.u = p.u;
      c.v = p.v;
      const int before = p.prev;
      nodes[sp].next = -1;
      nodes[static_cast<std::size_t>(before)].next = cur;
      c.prev = before;
      --size;
      failures = 0;
      // cur now holds prev's record.
      i1 = i0;
      p1 = p0;
    } else {
      if (++failures == size) {
        WriteErrorLog("ST: Triangulation problem. Left %d", static_cast<int>(size));
        finish();
        faces.resize(first);
        return 0;
      }
    }
    prev = cur;
    cur = next;
    const EarNode& after = nodes[static_cast<std::size_t>(next)];
    next = after.next;
    i0 = i1;
    i1 = i2;
    p0 = p1;
    p1 = p2;
    const EarNode& last = nodes[static_cast<std::size_t>(next)];
    i2 = last.index;
    p2 = last.position;
  }
  faces.resize(first);
  return 0;
}

int KTriangulation::TriangulateContours(KContourList& contours,
                                        const std::vector<KVertex>& vertices,
                                        std::vector<KFace>& faces, const KVector& reference,
                                        bool twoSided, int backOffset) {
  const std::size_t start = faces.size();
  int total = 0;
  for (KContour& contour : contours) {
    const std::size_t m = contour.size();
    const int e = Triangulate(contour, vertices, faces, reference, twoSided, backOffset, true);
    if (m != 0 && e == 0) {
      faces.resize(start);
      return 0;
    }
    total += e;
  }
  return total;
}

bool KTriangulation::IsPointInContour(const KContour& contour, const std::vector<KVertex>& vertices,
                                      int index) const {
  if (contour.empty() || index < 0 || static_cast<std::size_t>(index) >= vertices.size())
    return false;
  return WindingTest(contour, vertices, normal).Encloses(Position(vertices, index));
}

bool KTriangulation::TriangulateWithHoles(KContourList& contours,
                                          const std::vector<KVertex>& vertices,
                                          const KVector& reference) {
  if (contours.empty()) return true;
  normal = reference;
  normal.Normalize();
  for (const KContour& contour : contours) {
    // Indices that name no vertex: leave the list to fail in the
    // triangulation, which reports them.
    if (InvalidIndex(contour, vertices) != nullptr) return true;
  }
  std::vector<bool> hole;
  KVector sum;
  for (const KContour& contour : contours) {
    KVector raw;
    hole.push_back(ComputeContourNormal(contour, vertices, raw));
    sum += raw;
  }
  sum.Normalize();
  if (sum.Dot(normal) < 0.0f) {
    for (KContour& contour : contours) contour.reverse();
    for (std::size_t i = 0; i < hole.size(); ++i) hole[i] = !hole[i];
  }
  if (contours.size() == 1 || std::find(hole.begin(), hole.end(), true) == hole.end()) return true;

  const int count = static_cast<int>(contours.size());
  std::vector<int> parent(static_cast<std::size_t>(count), count + 1);
  std::vector<KContour*> byPosition;
  for (KContour& contour : contours) byPosition.push_back(&contour);
  // IsPointInContour of each outer contour for the first record of each
  // hole; the last enclosing one in list order wins. Each outer contour
  // tests all the holes' points at once.
  std::vector<int> tested;
  std::vector<KPoint> points;
  for (int i = 0; i < count; ++i) {
    if (!hole[i] || byPosition[i]->empty()) continue;
    tested.push_back(i);
    points.push_back(Position(vertices, byPosition[i]->front().index));
  }
  const std::unique_ptr<bool[]> inside = std::make_unique<bool[]>(points.size());
  for (int j = 0; j < count; ++j) {
    if (hole[j]) continue;
    WindingTest(*byPosition[j], vertices, normal)
        .Encloses(points.data(), points.size(), inside.get());
    for (std::size_t q = 0; q < points.size(); ++q) {
      if (inside[q]) parent[tested[q]] = j;
    }
  }
  for (int j = 0; j < count; ++j) {
    if (hole[j]) continue;
    std::vector<int> holes;
    for (int i = 0; i < count; ++i) {
      if (hole[i] && parent[i] == j) holes.push_back(i);
    }
    if (!holes.empty()) MergeHolesIntoContour(contours, vertices, *byPosition[j], holes);
  }
  for (int i = 0; i < count; ++i) {
    if (hole[i] && !byPosition[i]->empty()) byPosition[i]->reverse();
  }
  contours.remove_if([](const KContour& contour) { return contour.empty(); });
  return true;
}

namespace {

// Bridges hole vertex h into outer after outer vertex o.
void Bridge(KContour& outer, KContour::iterator o, KContour& hole, KContour::iterator h) {
  const KEdgeVertex oCopy = *o;
  o->edgeFlag = 0;
  KEdgeVertex hCopy = *h;
  hCopy.edgeFlag = 0;
  // The hole's records move over, from h round to the one before it.
  KContour sequence;
  sequence.splice(sequence.end(), hole, h, hole.end());
  sequence.splice(sequence.end(), hole);
  sequence.push_back(hCopy);
  sequence.push_back(oCopy);
  auto at = std::next(o);
  if (at == outer.end()) at = outer.begin();
  outer.splice(at, sequence);
}

KContour* ContourAt(KContourList& contours, int position) {
  if (position < 0 || static_cast<std::size_t>(position) >= contours.size()) return nullptr;
  return &*std::next(contours.begin(), position);
}

}  // namespace

void KTriangulation::MergeHolesIntoContour(KContourList& contours,
                                           const std::vector<KVertex>& vertices, KContour& outer,
                                           const std::vector<int>& holes) {
  std::size_t size = outer.size();
  for (int h : holes) {
    if (const KContour* hole = ContourAt(contours, h)) size += hole->size();
  }
  if (UseIndex(method_, size) && MergeHolesIndexed(contours, vertices, outer, holes)) return;
  MergeHolesPlain(contours, vertices, outer, holes);
}

void KTriangulation::MergeHolesPlain(KContourList& contours, const std::vector<KVertex>& vertices,
                                     KContour& outer, const std::vector<int>& holes) {
  std::vector<int> used;
  auto isUsed = [&](int index) { return std::find(used.begin(), used.end(), index) != used.end(); };
  auto blockedBy = [&](const BridgePlanes<KPlane>& bridge, const KContour& contour) {
    for (auto it = contour.begin(); it != contour.end(); ++it) {
      auto next = std::next(it);
      if (next == contour.end()) next = contour.begin();
      if (bridge.Blocks(it->index, next->index, Position(vertices, it->index),
                        Position(vertices, next->index))) {
        return true;
      }
    }
    return false;
  };
  for (int h : holes) {
    KContour* hole = ContourAt(contours, h);
    if (hole == nullptr || hole == &outer) continue;
    bool found = false;
    KContour::iterator bestH, bestO;
    for (auto hi = hole->begin(); hi != hole->end() && !found; ++hi) {
      if (isUsed(hi->index)) continue;
      for (auto oi = outer.begin(); oi != outer.end(); ++oi) {
        if (isUsed(oi->index)) continue;
        const BridgePlanes<KPlane> bridge(oi->index, hi->index, Position(vertices, oi->index),
                                          Position(vertices, hi->index), normal);
        bool blocked = blockedBy(bridge, outer);
        for (auto c = contours.begin(); !blocked && c != contours.end(); ++c)
          blocked = blockedBy(bridge, *c);
        if (!blocked) {
          found = true;
          bestH = hi;
          bestO = oi;
          break;
        }
      }
    }
    if (!found) continue;
    used.push_back(bestO->index);
    used.push_back(bestH->index);
    Bridge(outer, bestO, *hole, bestH);
  }
}

bool KTriangulation::MergeHolesIndexed(KContourList& contours, const std::vector<KVertex>& vertices,
                                       KContour& outer, const std::vector<int>& holes) {
  SearchScratch& scratch = Scratch();
  KPlanarGrid& grid = scratch.grid;
  grid.SetFrame(normal);
  Extents extents;
  std::vector<BridgeEdge>& edges = scratch.bridgeEdges;
  // The edges before and after each one along its contour.
  std::vector<int>& before = scratch.edgeBefore;
  std::vector<int>& after = scratch.edgeAfter;
  // The place in the frame of each edge's first end.
  std::vector<KPlanarGrid::Coordinates>& places = scratch.bridgePlaces;
  std::size_t total = 0;
  for (const KContour& contour : contours) total += contour.size();
  edges.resize(total);
  before.resize(total);
  after.resize(total);
  places.resize(total);
  std::size_t slot = 0;
  for (const KContour& contour : contours) {
    const std::size_t first = slot;
    const std::size_t last = first + contour.size() - 1;
    for (auto it = contour.begin(); it != contour.end(); ++it, ++slot) {
      auto next = std::next(it);
      if (next == contour.end()) next = contour.begin();
      const KPoint& p = Position(vertices, it->index);
      edges[slot] = {p, Position(vertices, next->index), it->index, next->index};
      before[slot] = static_cast<int>(slot == first ? last : slot - 1);
      after[slot] = static_cast<int>(slot == last ? first : slot + 1);
      const KPlanarGrid::Coordinates c = grid.Project(p);
      extents.Add(p, c);
      places[slot] = c;
    }
  }
  SegmentMargins margins;
  if (!margins.Set(extents, normal.Length())) return false;
  auto at = [&](int index) { return grid.Project(Position(vertices, index)); };
  // A cell for about four edges: fewer cells to walk along the long
  // candidate bridges pay for the fuller ones.
  grid.Build(extents.umin, extents.vmin, extents.umax, extents.vmax, edges.size() / 4,
             edges.size() + 2 * holes.size());
  DirectionIndex& directions = scratch.directions;
  directions.Clear(edges.size());
  // The end's place is the next edge's first (the same projection).
  auto end = [&](std::size_t e) -> const KPlanarGrid::Coordinates& {
    return places[static_cast<std::size_t>(after[e])];
  };
  for (std::size_t e = 0; e < edges.size(); ++e) {
    const KPlanarGrid::Coordinates& a = places[e];
    const KPlanarGrid::Coordinates& b = end(e);
    grid.InsertSegment(static_cast<int>(e), a, b, margins.margin);
    directions.Add(static_cast<int>(e), edges[e].p0, edges[e].p1, a, b, margins.tilt);
  }
  grid.FinishInserting();
  directions.Finish();
  // The bridges made here, tested one by one.
  std::vector<int>& bridges = scratch.bridges;
  bridges.clear();

  // The vertices that ends of bridges took.
  std::vector<char>& used = scratch.bridgeUsed;
  used.assign(vertices.size(), 0);
  // The edges that blocked the latest candidates, the latest first: the
  // next candidates are often blocked by one of them too (a hole in
  // between, an outer edge nearby), or by an edge beside one of them (the
  // candidates' lines sweep along the contour in between), so these are
  // tried before the search. Whether an edge blocks depends on the edge and
  // the bridge alone, so the answer stays that of the full search.
  RecentItems blockers;
  for (int h : holes) {
    KContour* hole = ContourAt(contours, h);
    if (hole == nullptr || hole == &outer) continue;
    bool found = false;
    KContour::iterator bestH, bestO;
    for (auto hi = hole->begin(); hi != hole->end() && !found; ++hi) {
      if (used[static_cast<std::size_t>(hi->index)]) continue;
      const KPlanarGrid::Coordinates ch = at(hi->index);
      for (auto oi = outer.begin(); oi != outer.end(); ++oi) {
        if (used[static_cast<std::size_t>(oi->index)]) continue;
        const BridgePlanes<FastPlane> bridge(oi->index, hi->index, Position(vertices, oi->index),
                                             Position(vertices, hi->index), normal);
        auto test = [&](int item) {
          const BridgeEdge& e = edges[static_cast<std::size_t>(item)];
          if (!bridge.Blocks(e.e0, e.e1, e.p0, e.p1)) return false;
          blockers.Use(item);
          return true;
        };
        bool blocked = blockers.Any(test) || blockers.AnyBeside(before, after, test);
        if (!blocked) {
          const KPlanarGrid::Coordinates co = at(oi->index);
          if (Distance(co, ch) < margins.shortEdge) {
            for (std::size_t e = 0; e < edges.size() && !blocked; ++e)
              blocked = test(static_cast<int>(e));
          } else {
            // The cells are walked from the hole's end: the edges there
            // (the hole's own, its neighbours') block the next candidates
            // too, while those at the outer end change with the candidate,
            // so the blocker found becomes a better recent one. Walked
            // either way, the cells cover every place within the margin of
            // the segment: the walk's rounding, a few units of the last
            // place of the coordinates, lies far inside the grid's slack
            // (1e-9 of the extent), and that inside the margin's own room
            // (twice the error of the intersections). So every edge that
            // can block is tested either way, and the answer is the same.
            blocked = grid.VisitSegment(ch, co, margins.margin, test) ||
                      directions.VisitNearlyParallel(co, ch, test);
            for (std::size_t b = 0; b < bridges.size() && !blocked; ++b) blocked = test(bridges[b]);
          }
        }
        if (!blocked) {
          found = true;
          bestH = hi;
          bestO = oi;
          break;
        }
      }
    }
    if (!found) continue;
    used[static_cast<std::size_t>(bestO->index)] = 1;
    used[static_cast<std::size_t>(bestH->index)] = 1;
    // The merged contour has the hole's edges and the bridge both ways.
    const int o = bestO->index;
    const int hv = bestH->index;
    for (const auto& [e0, e1] : {std::make_pair(o, hv), std::make_pair(hv, o)}) {
      edges.push_back({Position(vertices, e0), Position(vertices, e1), e0, e1});
      before.push_back(-1);
      after.push_back(-1);
      bridges.push_back(static_cast<int>(edges.size() - 1));
    }
    Bridge(outer, bestO, *hole, bestH);
  }
  return true;
}
