#include "mesh/kplanargrid.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <vector>

namespace {

// The distance of two line directions, angles taken modulo pi.
double LineDistance(double a, double b) {
  const double d = std::fabs(std::fmod(a - b, M_PI));
  return std::min(d, M_PI - d);
}

double TrueAngle(double du, double dv) {
  double angle = std::atan2(dv, du);
  if (angle < 0.0) angle += M_PI;
  return angle;
}

// The searches widen their angle windows by the stated error alone: a
// direction beyond it would drop a nearly parallel edge from the candidates.
TEST(KPlanarGridLineAngle, StaysWithinItsErrorOfTheTrueDirection) {
  auto check = [](double du, double dv) {
    const KPlanarGrid::Coordinates a{1.25, -3.5, 0.0};
    const KPlanarGrid::Coordinates b{1.25 + du, -3.5 + dv, 7.0};
    const double angle = KPlanarGrid::LineAngle(a, b);
    ASSERT_GE(angle, 0.0) << du << " " << dv;
    ASSERT_LE(angle, M_PI) << du << " " << dv;
    // b - a in double is du and dv to within their last bits.
    ASSERT_LE(LineDistance(angle, TrueAngle(b.u - a.u, b.v - a.v)), KPlanarGrid::LineAngleError)
        << du << " " << dv;
  };
  // Every direction on a fine turn, both senses of each line, at scales
  // from tiny to large.
  for (int i = 0; i < 400000; ++i) {
    const double t = 2 * M_PI * i / 400000;
    for (double scale : {1e-6, 1.0, 3e4}) check(scale * std::cos(t), scale * std::sin(t));
  }
  // The axes and diagonals, where the branches meet.
  for (double du : {-1.0, 0.0, 1.0}) {
    for (double dv : {-1.0, 0.0, 1.0}) {
      if (du != 0.0 || dv != 0.0) check(du, dv);
    }
  }
  std::mt19937 random(5);
  std::uniform_real_distribution<double> any(-10.0, 10.0);
  for (int i = 0; i < 100000; ++i) check(any(random), any(random));
  // The same point: a defined angle.
  const KPlanarGrid::Coordinates p{2.0, 2.0, 0.0};
  EXPECT_EQ(KPlanarGrid::LineAngle(p, p), 0.0);
}

// The searches file edges by the angles LineAngles works out in bulk and
// look them up by LineAngle's: a value that differs in its last bit (a
// fused multiply-add in a wider unit's copy of the loop, a branch left out)
// can move an edge across a bucket's edge.
TEST(KPlanarGridLineAngle, InBulkGivesTheSameValuesBitForBit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double specials[] = {0.0,    -0.0,    1.0,   -1.0, 0.5,  -3.0,
                             1e-300, -5e-324, 1e300, inf,  -inf, nan};
  std::vector<double> du, dv;
  for (double u : specials) {
    for (double v : specials) {
      du.push_back(u);
      dv.push_back(v);
    }
  }
  std::mt19937 random(7);
  std::uniform_real_distribution<double> any(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-12, 12);
  for (int i = 0; i < 20000; ++i) {
    du.push_back(any(random) * std::pow(10.0, exponent(random)));
    dv.push_back(any(random) * std::pow(10.0, exponent(random)));
  }
  // An odd count, so that the loop's tail runs too.
  du.push_back(0.25);
  dv.push_back(-0.75);
  std::vector<double> angles(du.size());
  KPlanarGrid::LineAngles(du.size(), du.data(), dv.data(), angles.data());
  for (std::size_t i = 0; i < du.size(); ++i) {
    // From the origin, so that to - from is the run exactly.
    const KPlanarGrid::Coordinates from{0.0, 0.0, 0.0};
    const KPlanarGrid::Coordinates to{du[i], dv[i], 0.0};
    const double one = KPlanarGrid::LineAngle(from, to);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(angles[i]), std::bit_cast<std::uint64_t>(one))
        << du[i] << " " << dv[i];
  }
}

// The half-plane query is a filter: every point inside the three
// half-planes must come to the caller, whatever the triangle's shape (fat,
// thin, tiny, inverted so that the region is empty, or spanning the grid).
TEST(KPlanarGridHalfPlanes, VisitsEveryPointInsideTheRegion) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> any(-10.0, 10.0);
  std::vector<KPlanarGrid::Coordinates> points;
  for (int i = 0; i < 3000; ++i) points.push_back({any(random), any(random), 0.0});
  KPlanarGrid grid;
  grid.Build(-10.0, -10.0, 10.0, 10.0, points.size(), 0);
  for (std::size_t i = 0; i < points.size(); ++i) grid.InsertPoint(static_cast<int>(i), points[i]);
  grid.FinishInserting();
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int checked = 0;
  for (int round = 0; round < 3000; ++round) {
    // Corners near a centre at a scale from a hundredth of a cell to the
    // whole grid; every fourth triangle squashed into a sliver.
    const double cu = any(random), cv = any(random);
    const double scale = std::pow(10.0, -2.0 + 3.5 * unit(random));
    KPlanarGrid::Coordinates c[3];
    for (auto& corner : c)
      corner = {cu + scale * (unit(random) - 0.5), cv + scale * (unit(random) - 0.5), 0.0};
    if (round % 4 == 1) c[2] = {(c[0].u + c[1].u) / 2 + 1e-4 * scale, (c[0].v + c[1].v) / 2, 0.0};
    KPlanarGrid::HalfPlane planes[3];
    for (int k = 0; k < 3; ++k) {
      const auto& a = c[k];
      const auto& b = c[(k + 1) % 3];
      // The left side of a -> b, through a, loosened by a small amount.
      const double alpha = -(b.v - a.v), beta = b.u - a.u;
      planes[k] = {alpha, beta,
                   alpha * a.u + beta * a.v - 1e-9 * (std::fabs(alpha) + std::fabs(beta))};
    }
    // The runs of a row's cells, with the places.
    std::set<int> inRuns;
    grid.VisitHalfPlanePointRuns(
        planes, [&](const int* items, const double* u, const double* v, int count) {
          for (int k = 0; k < count; ++k) {
            const KPlanarGrid::Coordinates& p = points[static_cast<std::size_t>(items[k])];
            EXPECT_EQ(u[k], p.u);
            EXPECT_EQ(v[k], p.v);
            inRuns.insert(items[k]);
          }
          return false;
        });
    for (std::size_t i = 0; i < points.size(); ++i) {
      bool inside = true;
      for (const auto& p : planes)
        inside = inside && p.alpha * points[i].u + p.beta * points[i].v >= p.theta;
      if (!inside) continue;
      ++checked;
      ASSERT_TRUE(inRuns.count(static_cast<int>(i))) << "round " << round << " point " << i;
    }
  }
  // Enough of the regions hold points to mean something.
  EXPECT_GT(checked, 1000);
}

// 400 random points over [-4, 4] x [-4, 4], filed about four to a cell.
struct PointGrid {
  std::vector<KPlanarGrid::Coordinates> points;
  KPlanarGrid grid;

  explicit PointGrid(unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> any(-4.0, 4.0);
    for (int i = 0; i < 400; ++i) points.push_back({any(random), any(random), 0.0});
    grid.Build(-4.0, -4.0, 4.0, 4.0, points.size() / 4, 0);
    for (std::size_t i = 0; i < points.size(); ++i)
      grid.InsertPoint(static_cast<int>(i), points[i]);
    grid.FinishInserting();
  }
};

// Three half-planes that hold the whole of such a grid: u >= -10,
// v >= -10 and u + v <= 20.
const KPlanarGrid::HalfPlane WholeGrid[3] = {
    {1.0, 0.0, -10.0}, {0.0, 1.0, -10.0}, {-1.0, -1.0, -20.0}};

// The ear test hides the points it cuts off for good and its corners for
// the time of one query, by the number of their insertion: the runs of a
// row must hand out every point once, the hidden ones with u NaN, and a
// place written back must read as before. It reads a run's places in
// pairs, one beyond the run's end.
TEST(KPlanarGridHalfPlanes, RunsHandOutHiddenPointsWithoutAPlace) {
  PointGrid filed(7);
  const std::vector<KPlanarGrid::Coordinates>& points = filed.points;
  KPlanarGrid& grid = filed.grid;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i % 3 == 1) grid.HidePoint(static_cast<int>(i));
  }
  // Hidden for a while and shown again.
  for (int i : {0, 2, 399}) {
    double& u = grid.InsertedU(i);
    const double shown = u;
    u = std::nan("");
    u = shown;
  }
  std::set<double> places;
  for (const KPlanarGrid::Coordinates& p : points) places.insert(p.u);
  std::vector<int> seen(points.size(), 0);
  auto run = [&](const int* items, const double* u, const double* v, int count) {
    for (int k = 0; k < count; ++k) {
      const std::size_t i = static_cast<std::size_t>(items[k]);
      ++seen[i];
      if (i % 3 == 1) {
        EXPECT_TRUE(std::isnan(u[k])) << "point " << i;
      } else {
        EXPECT_EQ(u[k], points[i].u) << "point " << i;
      }
      EXPECT_EQ(v[k], points[i].v) << "point " << i;
    }
    // The padding: the place after the run is another point's or NaN.
    for (int k = count; k < count + KPlanarGrid::RunPadding; ++k)
      EXPECT_TRUE(std::isnan(u[k]) || places.count(u[k])) << u[k] << " " << v[k];
    return false;
  };
  grid.VisitHalfPlanePointRuns(WholeGrid, run);
  for (std::size_t i = 0; i < points.size(); ++i) EXPECT_EQ(seen[i], 1) << "point " << i;
}

}  // namespace
