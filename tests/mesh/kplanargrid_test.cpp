#include "mesh/kplanargrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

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

}  // namespace
