#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

#include "core/kpoint.h"
#include "core/kvector.h"

// A uniform grid over a plane, for the searches of the triangulation: items
// (points or segments) are filed by their coordinates (u, v) in the plane,
// and a query visits every item filed in a cell that the query region may
// touch. The regions are supersets (they carry margins for rounding); the
// caller decides with its own exact test, so an index only saves work and
// never changes an answer.
class KPlanarGrid {
 public:
  struct Coordinates {
    double u = 0.0;
    double v = 0.0;
    // Height above the plane along its normal.
    double w = 0.0;
  };

  // The direction of the line through a and b in the plane, as an angle in
  // [0, pi] (pi and 0 are the same direction), within LineAngleError of
  // the true angle; 0 where a and b coincide. A short polynomial where
  // std::atan2 would be many times the cost: the searches only compare
  // these angles, with windows widened by the error.
  static double LineAngle(const Coordinates& a, const Coordinates& b);
  static constexpr double LineAngleError = 2e-6;
  // LineAngle of the lines along (du[i], dv[i]) = b - a into angles[i],
  // the same values, many at a time in vector registers.
  static void LineAngles(std::size_t n, const double* du, const double* dv, double* angles);

  // Sets the plane's frame from a normal of any length (zero: the xy-plane).
  void SetFrame(const KVector& normal);
  Coordinates Project(const KPoint& p) const {
    const double x = p.x, y = p.y, z = p.z;
    return {x * e1_[0] + y * e1_[1] + z * e1_[2], x * e2_[0] + y * e2_[1] + z * e2_[2],
            x * n_[0] + y * n_[1] + z * n_[2]};
  }
  // The frame's axes as unit vectors.
  const double* AxisU() const { return e1_; }
  const double* AxisV() const { return e2_; }
  const double* AxisW() const { return n_; }

  // Lays out cells over [u0, u1] x [v0, v1] for about count items, for item
  // ids 0 .. itemLimit - 1. Items are then inserted, and filed by
  // FinishInserting before the first query or removal.
  void Build(double u0, double v0, double u1, double v1, std::size_t count, std::size_t itemLimit);
  double Extent() const { return std::max(u1_ - u0_, v1_ - v0_); }

  void InsertPoint(int item, const Coordinates& p);
  // Files item in every cell within margin of the segment a-b.
  void InsertSegment(int item, const Coordinates& a, const Coordinates& b, double margin);
  // InsertSegment(i, at[i], at[i + 1], margin) for i = 0 .. n - 1, the
  // same filings in the same order, without a call per segment.
  void InsertChain(std::size_t n, const Coordinates* at, double margin);
  // Files the inserted items in their cells (one array, a slice per cell).
  void FinishInserting();
  // The filings, cell by cell: cell c holds Filings()[CellFirst(c)] ..
  // Filings()[CellLast(c) - 1], in the order of insertion.
  int CellCount() const { return static_cast<int>(last_.size()); }
  int CellFirst(int cell) const { return first_[static_cast<std::size_t>(cell)]; }
  int CellLast(int cell) const { return last_[static_cast<std::size_t>(cell)]; }
  const int* Filings() const { return items_.data(); }
  std::size_t FilingCount() const { return items_.size(); }
  // The u filed for the point that was inserted insertion-th (from 0) since
  // Build, as the point visits hand it out: a caller may hide the point
  // from its own half-plane tests for a while by writing NaN there (no
  // half-plane holds NaN), and writes the place back after.
  double& InsertedU(int insertion) {
    return itemU_[static_cast<std::size_t>(insertionSlot_[static_cast<std::size_t>(insertion)])];
  }
  // Hides that point for good, in place of its removal: its filing stays,
  // its u NaN, so that the cells of a row keep one unbroken run.
  void HidePoint(int insertion) { InsertedU(insertion) = std::numeric_limits<double>::quiet_NaN(); }

  // Calls visit(item) once for every item filed within margin of segment
  // a-b (and maybe others), the cells nearer a first; stops and returns true
  // as soon as visit does.
  template <class Visit>
  bool VisitSegment(const Coordinates& a, const Coordinates& b, double margin, Visit visit);

  // A half-plane alpha * u + beta * v >= theta.
  struct HalfPlane {
    double alpha = 0.0;
    double beta = 0.0;
    double theta = 0.0;
  };
  // Calls visit(items, u, v, count) with the point filings of every cell
  // that may meet the intersection of the three half-planes and the places
  // they were inserted at, a row at a time: the cells of one row that may
  // meet the region as one run (the cells of a row lie side by side),
  // hidden points among them with u NaN; stops when visit returns true.
  // Fewer and longer runs than cells cost fewer turns of the caller's loop.
  template <class Visit>
  bool VisitHalfPlanePointRuns(const HalfPlane (&planes)[3], Visit visit);
  // The places of the points run on for one more after the last filing, at
  // NaN: a caller may read a run's places in pairs (the place beyond the
  // run is another point's, or NaN).
  static constexpr int RunPadding = 1;

 private:
  int Column(double u) const { return Clamp((u - u0_) * inverse_, columns_); }
  int Row(double v) const { return Clamp((v - v0_) * inverse_, rows_); }
  // The cell of a scaled coordinate: its floor within 0 .. count - 1 (a
  // positive value truncates to its floor).
  static int Clamp(double c, int count) {
    if (!(c > 0.0)) return 0;
    if (c >= count - 1) return count - 1;
    return static_cast<int>(c);
  }
  void NextStamp();
  // Writes the filings of item in the cells of columns c0 .. c1 and rows
  // r0 .. r1 (one to four cells of a square of two by two) to out, which
  // has room for four, and returns how many: written without a branch on
  // which, since the spans of segments come in no order a branch could
  // predict.
  std::size_t FileSquare(std::pair<int, int>* out, int item, int c0, int c1, int r0, int r1) const {
    const int wide = c1 - c0;
    const int tall = r1 - r0;
    std::size_t kept = 0;
    out[kept] = {r0 * columns_ + c0, item};
    kept += 1;
    out[kept] = {r0 * columns_ + c1, item};
    kept += static_cast<std::size_t>(wide);
    out[kept] = {r1 * columns_ + c0, item};
    kept += static_cast<std::size_t>(tall);
    out[kept] = {r1 * columns_ + c1, item};
    kept += static_cast<std::size_t>(wide & tall);
    return kept;
  }
  // Bounds of the intersection of three half-planes, each loosened by
  // 1e-9 * reach of its scale against rounding: from the crossings of their
  // lines, where these meet at clear angles with normals that turn all one
  // way (the region is then that triangle or empty), false elsewhere.
  // Inline in every query: its bounds are the first thing the query
  // waits for.
  __attribute__((always_inline)) static inline bool CornerBounds(const HalfPlane (&planes)[3],
                                                                 double reach, double& ulo,
                                                                 double& uhi, double& vlo,
                                                                 double& vhi);
  // The same by clipping the grid's rectangle; false where the region is
  // empty.
  bool ClipBounds(const HalfPlane (&planes)[3], double reach, double& ulo, double& uhi, double& vlo,
                  double& vhi) const;
  // Calls row(r, c0, c1) for the columns c0 .. c1 of each row r whose cells
  // may meet the intersection of the three half-planes; stops when row
  // returns true.
  template <class RowVisit>
  bool VisitHalfPlaneRows(const HalfPlane (&planes)[3], RowVisit row);
  // Visits the items of the cells along a-b from start(cell) on, once each.
  template <class Start, class Visit>
  bool VisitSegmentCells(const Coordinates& a, const Coordinates& b, double margin, Start start,
                         Visit& visit);
  template <class Cell>
  void ForSegmentCells(const Coordinates& a, const Coordinates& b, double margin, Cell cell);

  double e1_[3] = {1, 0, 0};
  double e2_[3] = {0, 1, 0};
  double n_[3] = {0, 0, 1};
  double u0_ = 0, v0_ = 0, u1_ = 0, v1_ = 0;
  double cell_ = 1.0;
  double inverse_ = 1.0;
  int columns_ = 1;
  int rows_ = 1;
  // (cell, item) in the order of insertion, until filed.
  std::vector<std::pair<int, int>> inserted_;
  // Where the points were inserted, beside inserted_ (points only).
  std::vector<std::pair<double, double>> insertedAt_;
  // Cell c holds items_[first_[c]] .. items_[last_[c] - 1]; for points,
  // placed at itemU_[k], itemV_[k].
  std::vector<int> items_;
  std::vector<double> itemU_;
  std::vector<double> itemV_;
  std::vector<int> first_;
  std::vector<int> last_;
  // For points: where each insertion is filed in items_.
  std::vector<int> insertionSlot_;
  std::vector<unsigned> stamps_;
  unsigned stamp_ = 0;
};

template <class Cell>
void KPlanarGrid::ForSegmentCells(const Coordinates& a, const Coordinates& b, double margin,
                                  Cell cell) {
  const double slack = 1e-9 * (Extent() + cell_);
  margin += slack;
  const double vmin = std::min(a.v, b.v) - margin;
  const double vmax = std::max(a.v, b.v) + margin;
  const double dv = b.v - a.v;
  const double du = b.u - a.u;
  const int r0 = Row(vmin);
  const int r1 = Row(vmax);
  // Rows and columns are walked from the end at a.
  const bool up = a.v <= b.v;
  const bool right = a.u <= b.u;
  for (int k = 0; k <= r1 - r0; ++k) {
    const int r = up ? r0 + k : r1 - k;
    const double y0 = v0_ + r * cell_ - margin;
    const double y1 = v0_ + (r + 1) * cell_ + margin;
    double t0 = 0.0;
    double t1 = 1.0;
    if (dv != 0.0) {
      double ta = (y0 - a.v) / dv;
      double tb = (y1 - a.v) / dv;
      if (ta > tb) std::swap(ta, tb);
      t0 = std::max(0.0, ta);
      t1 = std::min(1.0, tb);
      if (!(t0 <= t1)) continue;
    }
    const double ua = a.u + du * t0;
    const double ub = a.u + du * t1;
    const int c0 = Column(std::min(ua, ub) - margin);
    const int c1 = Column(std::max(ua, ub) + margin);
    for (int j = 0; j <= c1 - c0; ++j) {
      const int c = right ? c0 + j : c1 - j;
      if (cell(r * columns_ + c)) return;
    }
  }
}

template <class Start, class Visit>
bool KPlanarGrid::VisitSegmentCells(const Coordinates& a, const Coordinates& b, double margin,
                                    Start start, Visit& visit) {
  NextStamp();
  bool found = false;
  ForSegmentCells(a, b, margin, [&](int index) {
    for (int k = start(index); k < last_[index]; ++k) {
      const int item = items_[k];
      if (stamps_[item] == stamp_) continue;
      stamps_[item] = stamp_;
      if (visit(item)) {
        found = true;
        return true;
      }
    }
    return false;
  });
  return found;
}

template <class Visit>
bool KPlanarGrid::VisitSegment(const Coordinates& a, const Coordinates& b, double margin,
                               Visit visit) {
  return VisitSegmentCells(
      a, b, margin, [this](int index) { return first_[index]; }, visit);
}

template <class Visit>
bool KPlanarGrid::VisitHalfPlanePointRuns(const HalfPlane (&planes)[3], Visit visit) {
  return VisitHalfPlaneRows(planes, [&](int row, int c0, int c1) {
    const int first = first_[row * columns_ + c0];
    const int last = last_[row * columns_ + c1];
    if (first >= last) return false;
    return visit(items_.data() + first, itemU_.data() + first, itemV_.data() + first, last - first);
  });
}

inline bool KPlanarGrid::CornerBounds(const HalfPlane (&planes)[3], double reach, double& ulo,
                                      double& uhi, double& vlo, double& vhi) {
  // The three corners side by side, each with the same operations as alone,
  // and their checks taken together after: which check fails comes in no
  // order a branch could predict, and a failure only sends the caller to
  // ClipBounds.
  double det[3], u[3], v[3], error[3];
  int clear = 1;
  for (int k = 0; k < 3; ++k) {
    const HalfPlane& p = planes[k];
    const HalfPlane& q = planes[k == 2 ? 0 : k + 1];
    const double sp = std::fabs(p.alpha) + std::fabs(p.beta);
    const double sq = std::fabs(q.alpha) + std::fabs(q.beta);
    det[k] = p.alpha * q.beta - p.beta * q.alpha;
    // No corner nearly parallel.
    clear &= int(std::fabs(det[k]) > 1e-3 * sp * sq);
    const double tp = p.theta - 1e-9 * sp * reach;
    const double tq = q.theta - 1e-9 * sq * reach;
    const double inverse = 1.0 / det[k];
    u[k] = (tp * q.beta - tq * p.beta) * inverse;
    v[k] = (p.alpha * tq - q.alpha * tp) * inverse;
    // Rounding of the crossing, grown by the division (generously: the
    // determinant is at least 1e-3 of its scale).
    error[k] = 1e-10 * (std::fabs(tp) * sq + std::fabs(tq) * sp) * std::fabs(inverse);
  }
  // The same sign at every corner.
  clear &= int(!(det[1] * det[0] < 0.0)) & int(!(det[2] * det[1] < 0.0));
  for (int k = 0; k < 3; ++k)
    clear &= int(std::isfinite(u[k])) & int(std::isfinite(v[k])) & int(std::isfinite(error[k]));
  if (clear == 0) return false;
  ulo = uhi = u[0];
  vlo = vhi = v[0];
  for (int k = 0; k < 3; ++k) {
    ulo = std::min(ulo, u[k] - error[k]);
    uhi = std::max(uhi, u[k] + error[k]);
    vlo = std::min(vlo, v[k] - error[k]);
    vhi = std::max(vhi, v[k] + error[k]);
  }
  return true;
}

template <class RowVisit>
bool KPlanarGrid::VisitHalfPlaneRows(const HalfPlane (&planes)[3], RowVisit row) {
  const double slack = 1e-9 * (Extent() + cell_);
  const double loose = cell_ * 1e-3 + slack;
  const double reach = Extent() + cell_ + std::fabs(u0_) + std::fabs(v0_);
  double ulo = 0.0, uhi = 0.0, vlo = 0.0, vhi = 0.0;
  if (!CornerBounds(planes, reach, ulo, uhi, vlo, vhi)) {
    if (!ClipBounds(planes, reach, ulo, uhi, vlo, vhi)) return false;
  }
  const int r0 = Row(vlo - loose);
  const int r1 = Row(vhi + loose);
  // A region within four cells: all of them. Larger ones are narrowed row
  // by row.
  const int c0 = Column(ulo - loose);
  const int c1 = Column(uhi + loose);
  if ((r1 - r0 + 1) * (c1 - c0 + 1) <= 4) {
    for (int r = r0; r <= r1; ++r) {
      if (row(r, c0, c1)) return true;
    }
    return false;
  }
  // Each bound on u of a row, (theta - beta y) / alpha, as q - s y with the
  // quotients made once, its rounding bounded over every row of the
  // query (generously: a few units of the last place of each term).
  const double ymax =
      std::max(std::fabs(v0_ + r0 * cell_), std::fabs(v0_ + (r1 + 1) * cell_)) + slack;
  struct Bound {
    double q, s, error;
    bool flat, lower;
  };
  Bound bounds[3];
  for (int k = 0; k < 3; ++k) {
    const HalfPlane& p = planes[k];
    Bound& b = bounds[k];
    b.flat = p.alpha == 0.0;
    b.lower = p.alpha > 0.0;
    if (b.flat) {
      b.q = b.s = b.error = 0.0;
      continue;
    }
    b.q = p.theta / p.alpha;
    b.s = p.beta / p.alpha;
    b.error = 1e-15 * (std::fabs(b.q) + std::fabs(b.s) * ymax) + slack;
  }
  for (int r = r0; r <= r1; ++r) {
    const double y0 = v0_ + r * cell_ - slack;
    const double y1 = v0_ + (r + 1) * cell_ + slack;
    double lo = u0_ - cell_;
    double hi = u1_ + cell_;
    bool empty = false;
    for (int k = 0; k < 3; ++k) {
      const HalfPlane& p = planes[k];
      const Bound& b = bounds[k];
      if (b.flat) {
        if (std::max(p.beta * y0, p.beta * y1) < p.theta) empty = true;
        continue;
      }
      const double b0 = b.q - b.s * y0;
      const double b1 = b.q - b.s * y1;
      if (b.lower) {
        lo = std::max(lo, std::min(b0, b1) - b.error);
      } else {
        hi = std::min(hi, std::max(b0, b1) + b.error);
      }
    }
    if (empty || !(lo <= hi)) continue;
    if (row(r, Column(lo), Column(hi))) return true;
  }
  return false;
}
