#include "mesh/kplanargrid.h"

#include <cstdint>
#include <limits>

// Every product and sum is rounded on its own, in the clones made for wider
// vector units too: the angles of one line must not depend on the
// processor, nor on whether they were made one at a time.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace {

// LineAngle of the line along (du0, dv0) = b - a.
inline double LineAngleOf(double du0, double dv0) {
  // A line has two directions: take the one that does not point down.
  // The choices below are selections, not branches: directions come in
  // no order a branch could predict.
  const double flip = dv0 < 0.0 ? -1.0 : 1.0;
  const double du = du0 * flip;
  const double dv = dv0 * flip;
  const double ax = std::fabs(du);
  // atan(t) for t in [0, 1] as t P(t^2), P fitted for the least largest
  // error (1.7e-6 over [0, 1]).
  const bool flat = ax >= dv;
  const double t = std::min(ax, dv) / std::max(ax, dv);
  const double t2 = t * t;
  const double atan =
      t * (0.9999772208442289 +
           t2 * (-0.332622870716707 +
                 t2 * (0.19354065787051536 +
                       t2 * (-0.11642722098031355 +
                             t2 * (0.05264818457771628 + t2 * -0.011719472644888443)))));
  const double angle = flat ? atan : M_PI / 2 - atan;
  const double line = du >= 0.0 ? angle : M_PI - angle;
  // 0 where the points coincide (the quotient above is then not a number).
  return !(ax > 0.0) && !(dv > 0.0) ? 0.0 : line;
}

}  // namespace

void KPlanarGrid::SetFrame(const KVector& normal) {
  double n[3] = {normal.x, normal.y, normal.z};
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (!(length > 0.0) || !std::isfinite(length)) {
    n[0] = 0.0;
    n[1] = 0.0;
    n[2] = 1.0;
  } else {
    for (double& c : n) c /= length;
  }
  // The axis least aligned with the normal seeds the first in-plane axis.
  double seed[3] = {0, 0, 0};
  const double ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
  if (ax <= ay && ax <= az)
    seed[0] = 1;
  else if (ay <= az)
    seed[1] = 1;
  else
    seed[2] = 1;
  double e1[3] = {seed[1] * n[2] - seed[2] * n[1], seed[2] * n[0] - seed[0] * n[2],
                  seed[0] * n[1] - seed[1] * n[0]};
  const double l1 = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]);
  for (double& c : e1) c /= l1;
  const double e2[3] = {n[1] * e1[2] - n[2] * e1[1], n[2] * e1[0] - n[0] * e1[2],
                        n[0] * e1[1] - n[1] * e1[0]};
  for (int i = 0; i < 3; ++i) {
    e1_[i] = e1[i];
    e2_[i] = e2[i];
    n_[i] = n[i];
  }
}

double KPlanarGrid::LineAngle(const Coordinates& a, const Coordinates& b) {
  return LineAngleOf(b.u - a.u, b.v - a.v);
}

namespace {

__attribute__((target_clones("avx512f", "avx2", "default"))) void LineAnglesOf(
    std::size_t n, const double* __restrict du, const double* __restrict dv,
    double* __restrict angles) {
  for (std::size_t i = 0; i < n; ++i) angles[i] = LineAngleOf(du[i], dv[i]);
}

}  // namespace

void KPlanarGrid::LineAngles(std::size_t n, const double* du, const double* dv, double* angles) {
  LineAnglesOf(n, du, dv, angles);
}

void KPlanarGrid::Build(double u0, double v0, double u1, double v1, std::size_t count,
                        std::size_t itemLimit) {
  u0_ = u0;
  v0_ = v0;
  u1_ = std::max(u0, u1);
  v1_ = std::max(v0, v1);
  const double w = u1_ - u0_;
  const double h = v1_ - v0_;
  const double n = double(std::max<std::size_t>(count, 1));
  double cell = std::sqrt(w * h / n);
  cell = std::max(cell, std::max(w, h) / n);
  if (!(cell > 0.0) || !std::isfinite(cell)) cell = 1.0;
  constexpr double MaxSide = 2048.0;
  cell = std::max({cell, w / MaxSide, h / MaxSide});
  cell_ = cell;
  inverse_ = 1.0 / cell;
  columns_ = static_cast<int>(std::min(MaxSide, std::floor(w / cell))) + 1;
  rows_ = static_cast<int>(std::min(MaxSide, std::floor(h / cell))) + 1;
  inserted_.clear();
  inserted_.reserve(2 * count);
  insertedAt_.clear();
  itemU_.clear();
  itemV_.clear();
  items_.clear();
  first_.assign(static_cast<std::size_t>(columns_) * rows_ + 1, 0);
  last_.assign(static_cast<std::size_t>(columns_) * rows_, 0);
  stamps_.assign(itemLimit, 0);
  stamp_ = 0;
}

void KPlanarGrid::NextStamp() {
  if (++stamp_ == 0) {
    std::fill(stamps_.begin(), stamps_.end(), 0u);
    stamp_ = 1;
  }
}

void KPlanarGrid::InsertPoint(int item, const Coordinates& p) {
  inserted_.emplace_back(Row(p.v) * columns_ + Column(p.u), item);
  insertedAt_.emplace_back(p.u, p.v);
}

void KPlanarGrid::InsertSegment(int item, const Coordinates& a, const Coordinates& b,
                                double margin) {
  // A segment that spans at most four cells with its margin is filed in all
  // of them; a longer one only in the cells along its way.
  const double m = margin + 1e-9 * (Extent() + cell_);
  const int c0 = Column(std::min(a.u, b.u) - m);
  const int c1 = Column(std::max(a.u, b.u) + m);
  const int r0 = Row(std::min(a.v, b.v) - m);
  const int r1 = Row(std::max(a.v, b.v) + m);
  if (c1 - c0 <= 1 && r1 - r0 <= 1) {
    // One to four cells of a square of two by two.
    const std::size_t at = inserted_.size();
    inserted_.resize(at + 4);
    inserted_.resize(at + FileSquare(inserted_.data() + at, item, c0, c1, r0, r1));
    return;
  }
  if ((c1 - c0 + 1) * (r1 - r0 + 1) <= 4) {
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) inserted_.emplace_back(r * columns_ + c, item);
    return;
  }
  ForSegmentCells(a, b, margin, [&](int index) {
    inserted_.emplace_back(index, item);
    return false;
  });
}

void KPlanarGrid::InsertChain(std::size_t n, const Coordinates* at, double margin) {
  const double m = margin + 1e-9 * (Extent() + cell_);
  const double lastColumn = columns_ - 1;
  const double lastRow = rows_ - 1;
  // Clamp written as selections (the same cell for every value, not a
  // number included).
  auto clamp = [](double c, double last) {
    return static_cast<int>(c > 0.0 ? std::min(c, last) : 0.0);
  };
  constexpr std::size_t Slice = 64;
  std::size_t size = inserted_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Coordinates& a = at[i];
    const Coordinates& b = at[i + 1];
    const int c0 = clamp((std::min(a.u, b.u) - m - u0_) * inverse_, lastColumn);
    const int c1 = clamp((std::max(a.u, b.u) + m - u0_) * inverse_, lastColumn);
    const int r0 = clamp((std::min(a.v, b.v) - m - v0_) * inverse_, lastRow);
    const int r1 = clamp((std::max(a.v, b.v) + m - v0_) * inverse_, lastRow);
    const int wide = c1 - c0;
    const int tall = r1 - r0;
    const int item = static_cast<int>(i);
    if (wide <= 1 && tall <= 1) {
      // As in InsertSegment: one to four cells of a square of two by two.
      // Room for this one and some more, made a slice at a time.
      if (inserted_.size() < size + 4) inserted_.resize(size + 4 * Slice);
      size += FileSquare(inserted_.data() + size, item, c0, c1, r0, r1);
      continue;
    }
    inserted_.resize(size);
    InsertSegment(item, a, b, margin);
    size = inserted_.size();
  }
  inserted_.resize(size);
}

void KPlanarGrid::FinishInserting() {
  // A counting sort by cell, each cell's items in insertion order.
  const std::size_t cells = last_.size();
  std::fill(first_.begin(), first_.end(), 0);
  for (const auto& [cell, item] : inserted_) ++first_[static_cast<std::size_t>(cell) + 1];
  for (std::size_t c = 0; c < cells; ++c) first_[c + 1] += first_[c];
  std::copy(first_.begin(), first_.end() - 1, last_.begin());
  items_.resize(inserted_.size());
  if (insertedAt_.size() == inserted_.size()) {
    // Points only: their places beside them.
    const double none = std::numeric_limits<double>::quiet_NaN();
    itemU_.assign(inserted_.size() + RunPadding, none);
    itemV_.assign(inserted_.size() + RunPadding, none);
    insertionSlot_.resize(inserted_.size());
    for (std::size_t i = 0; i < inserted_.size(); ++i) {
      const auto& [cell, item] = inserted_[i];
      const std::size_t k = static_cast<std::size_t>(last_[cell]++);
      items_[k] = item;
      itemU_[k] = insertedAt_[i].first;
      itemV_[k] = insertedAt_[i].second;
      insertionSlot_[i] = static_cast<int>(k);
    }
  } else {
    for (const auto& [cell, item] : inserted_)
      items_[static_cast<std::size_t>(last_[cell]++)] = item;
  }
  inserted_.clear();
  insertedAt_.clear();
}

bool KPlanarGrid::ClipBounds(const HalfPlane (&planes)[3], double reach, double& ulo, double& uhi,
                             double& vlo, double& vhi) const {
  // The rows that the region can reach: clip the grid's rectangle by the
  // half-planes (each loosened a little against rounding).
  // A clip keeps at most every corner and one crossing per side, so the
  // rectangle ends with at most 4 * 2 * 2 * 2 corners (a convex polygon
  // gains one at most, but rounding may leave it slightly concave).
  struct Corner {
    double u, v;
  };
  struct Polygon {
    Corner corners[32];
    int size;
  };
  Polygon buffers[2];
  Polygon* polygon = &buffers[0];
  Polygon* clipped = &buffers[1];
  polygon->corners[0] = {u0_ - cell_, v0_ - cell_};
  polygon->corners[1] = {u1_ + cell_, v0_ - cell_};
  polygon->corners[2] = {u1_ + cell_, v1_ + cell_};
  polygon->corners[3] = {u0_ - cell_, v1_ + cell_};
  polygon->size = 4;
  for (const HalfPlane& p : planes) {
    const double scale = std::fabs(p.alpha) + std::fabs(p.beta);
    if (scale == 0.0) {
      if (0.0 < p.theta) return false;
      continue;
    }
    const double theta = p.theta - 1e-9 * scale * reach;
    clipped->size = 0;
    for (int i = 0; i < polygon->size; ++i) {
      const auto& a = polygon->corners[i];
      const auto& b = polygon->corners[i + 1 == polygon->size ? 0 : i + 1];
      const double sa = p.alpha * a.u + p.beta * a.v - theta;
      const double sb = p.alpha * b.u + p.beta * b.v - theta;
      if (sa >= 0.0) clipped->corners[clipped->size++] = a;
      if ((sa >= 0.0) != (sb >= 0.0)) {
        const double t = sa / (sa - sb);
        clipped->corners[clipped->size++] = {a.u + t * (b.u - a.u), a.v + t * (b.v - a.v)};
      }
    }
    std::swap(polygon, clipped);
    if (polygon->size == 0) return false;
  }
  ulo = uhi = polygon->corners[0].u;
  vlo = vhi = polygon->corners[0].v;
  for (int i = 0; i < polygon->size; ++i) {
    ulo = std::min(ulo, polygon->corners[i].u);
    uhi = std::max(uhi, polygon->corners[i].u);
    vlo = std::min(vlo, polygon->corners[i].v);
    vhi = std::max(vhi, polygon->corners[i].v);
  }
  return true;
}
