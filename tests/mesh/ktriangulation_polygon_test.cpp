// A polygon handed over as its corners' indices is cut exactly as its
// contour list is by Triangulate, with the polygon's own normal (or its
// opposite) as the reference: the same faces, result, log and working normal.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "mesh/ktriangulation.h"
#include "support/logcapture.h"

namespace {

struct Outcome {
  int result = 0;
  std::vector<std::vector<int>> faces;  // a, b, c and the three edge flags
  std::vector<std::string> log;
  float normal[3] = {0, 0, 0};

  bool operator==(const Outcome& other) const {
    return result == other.result && faces == other.faces && log == other.log &&
           std::equal(normal, normal + 3, other.normal,
                      [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); });
  }
};

// Faces already in the vector stay in front of the new ones.
constexpr int Before = 2;

Outcome Finish(int result, const KTriangulation& t, const std::vector<KFace>& faces,
               const LogCapture& log) {
  Outcome run;
  run.result = result;
  for (const KFace& f : faces)
    run.faces.push_back({f.a, f.b, f.c, f.EdgeFlags[0], f.EdgeFlags[1], f.EdgeFlags[2]});
  run.log = log.Lines();
  run.normal[0] = t.normal.x;
  run.normal[1] = t.normal.y;
  run.normal[2] = t.normal.z;
  return run;
}

// The log's lines are those of the run alone: the capture is cleared first.
Outcome ByContour(const std::vector<std::int32_t>& corners, const std::vector<KVertex>& vertices,
                  bool reversed, bool check, const LogCapture& log) {
  log.Clear();
  KTriangulation t;
  std::vector<KFace> faces(Before);
  KContour contour;
  for (std::int32_t corner : corners) contour.emplace_back(corner, 1, 0);
  KVector reference;
  t.ComputeContourNormal(contour, vertices, reference);
  if (reversed) reference *= -1.0f;
  const int result = t.Triangulate(contour, vertices, faces, reference, false, 0, check);
  return Finish(result, t, faces, log);
}

Outcome ByCorners(const std::vector<std::int32_t>& corners, const std::vector<KVertex>& vertices,
                  bool reversed, bool check, const LogCapture& log) {
  log.Clear();
  KTriangulation t;
  std::vector<KFace> faces(Before);
  const int result =
      t.TriangulatePolygon(corners.data(), corners.size(), vertices, faces, reversed, check);
  return Finish(result, t, faces, log);
}

Outcome ByContour(const std::vector<std::int32_t>& corners, const std::vector<KVertex>& vertices,
                  bool reversed, bool check) {
  const LogCapture log;
  return ByContour(corners, vertices, reversed, check, log);
}

Outcome ByCorners(const std::vector<std::int32_t>& corners, const std::vector<KVertex>& vertices,
                  bool reversed, bool check) {
  const LogCapture log;
  return ByCorners(corners, vertices, reversed, check, log);
}

// Random polygons of 3 to 12 corners (past the few cut on the stack):
// convex, anywhere (reflex corners, self-crossings), on a lattice (repeated
// points, collinear runs, zero area), off any plane, tilted, with a corner
// visited twice, and with coordinates far off or not finite.
TEST(KTriangulationPolygonTest, CornersGiveTheContourResults) {
  std::mt19937 random(4242);
  std::uniform_real_distribution<float> any(-2.0f, 2.0f);
  std::uniform_int_distribution<int> lattice(0, 2);
  std::uniform_int_distribution<int> sizes(3, 12);
  int successes = 0;
  int failures = 0;
  constexpr int Kinds = 7;
  for (int round = 0; round < 400 * Kinds; ++round) {
    const int kind = round % Kinds;
    const int n = round % 3 == 0 ? 4 : sizes(random);
    std::vector<KVertex> vertices;
    for (int i = 0; i < n; ++i) {
      KPoint p(any(random), any(random), kind == 3 ? any(random) : 0.0f);
      if (kind == 0) {
        const float angle = 6.2831853f * (static_cast<float>(i) + 0.3f * any(random)) / n;
        p = KPoint(std::cos(angle), 0.7f * std::sin(angle), 0.0f);
      } else if (kind == 2) {
        p = KPoint(static_cast<float>(lattice(random)), static_cast<float>(lattice(random)), 0.0f);
      } else if (kind == 5) {
        p.x *= 3e18f;
        p.y *= 3e18f;
        if (i == 1 && round % 2 == 0) p.z = std::numeric_limits<float>::infinity();
      }
      vertices.emplace_back(p);
    }
    if (round % 4 == 1) {
      for (KVertex& v : vertices) {
        const float x = v.Position.x;
        v.Position = KPoint(x * 0.6f, v.Position.y, v.Position.z + x * 0.8f + 4.0f);
      }
    }
    std::vector<std::int32_t> corners;
    for (int i = 0; i < n; ++i) corners.push_back(i);
    if (kind == 6) corners.insert(corners.begin() + n / 2, corners[0]);
    if (kind == 4) std::shuffle(corners.begin(), corners.end(), random);
    for (bool reversed : {false, true}) {
      for (bool check : {false, true}) {
        const Outcome expected = ByContour(corners, vertices, reversed, check);
        const Outcome got = ByCorners(corners, vertices, reversed, check);
        EXPECT_TRUE(got == expected)
            << "round " << round << " reversed " << reversed << " check " << check;
        (expected.result > 0 ? successes : failures) += 1;
      }
    }
  }
  // The inputs reach both outcomes.
  EXPECT_GT(successes, 2500);
  EXPECT_GT(failures, 400);
}

// Quads, which are cut by a shorter way where their first corner is an ear
// and the triangle left is cut at once: every shape of quad, of points at
// every scale, from numbered shapes and at random, gives the contour's
// faces, result, log and working normal, the first corner's ear (faces 2 1
// 0 and 3 2 0) and the other ways both among them.
TEST(KTriangulationPolygonTest, QuadsGiveTheContourResults) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Shape {
    const char* name;
    std::vector<std::vector<float>> points;  // x, y, z of corners 0..3
    std::vector<std::int32_t> corners{0, 1, 2, 3};
  };
  const std::vector<Shape> shapes = {
      {"convex", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}},
      {"clockwise", {{0, 0, 0}, {0, 1, 0}, {2, 1, 0}, {2, 0, 0}}},
      {"kite", {{0, 0, 0}, {3, -1, 0}, {4, 0, 0}, {3, 1, 0}}},
      {"concave at 0", {{1, 1, 0}, {0, 0, 0}, {2, 1, 0}, {0, 2, 0}}},
      {"concave at 1", {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {1, 3, 0}}},
      {"concave at 2", {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {2, 2, 0}}},
      {"concave at 3", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 1, 0}}},
      {"corner on the diagonal", {{0, 0, 0}, {1, 0, 0}, {2, 2, 0}, {1, 1, 0}}},
      {"collinear 0 1 2", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}}},
      {"collinear 1 2 3", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 0}}},
      {"all on a line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},
      {"bow-tie", {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}},
      {"bow-tie the other way", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}},
      {"twisted", {{0, 0, 0}, {1, 0, 1}, {1, 1, 0}, {0, 1, 1}}},
      {"steep", {{0, 0, 0}, {1, 0, 6}, {1, 1, 0}, {0, 1, 3}}},
      {"repeated point", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
      {"repeated opposite", {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}}},
      {"one point", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}}},
      {"repeated index", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0}},
      {"index twice beside", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 1, 3}},
      {"tiny", {{0, 0, 0}, {2e-38f, 0, 0}, {2e-38f, 1e-38f, 0}, {0, 1e-38f, 0}}},
      {"below the normal's reach", {{0, 0, 0}, {1e-4f, 0, 0}, {1e-4f, 1e-4f, 0}, {0, 1e-4f, 0}}},
      {"huge", {{-3e38f, -3e38f, 0}, {3e38f, -3e38f, 0}, {3e38f, 3e38f, 0}, {-3e38f, 3e38f, 0}}},
      {"far off",
       {{1e30f, 1e30f, 0},
        {1e30f + 1e24f, 1e30f, 0},
        {1e30f, 1e30f + 1e24f, 0},
        {1e30f - 1e24f, 1e30f + 2e24f, 0}}},
      {"infinite", {{0, 0, 0}, {inf, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
      {"not a number", {{0, 0, 0}, {1, 0, 0}, {1, nan, 0}, {0, 1, 0}}},
  };
  const LogCapture log;
  auto run = [&](const std::vector<KVertex>& vertices, const std::vector<std::int32_t>& corners,
                 int& fastWay, int& otherWays) {
    for (bool reversed : {false, true}) {
      for (bool check : {false, true}) {
        const Outcome expected = ByContour(corners, vertices, reversed, check, log);
        const Outcome got = ByCorners(corners, vertices, reversed, check, log);
        EXPECT_TRUE(got == expected) << "reversed " << reversed << " check " << check;
        // The ear at corner 1, either way round.
        const std::vector<int> ear = {corners[2], corners[1], corners[0], 1, 1, 0};
        const std::vector<int> reversedEar = {corners[0], corners[1], corners[2], 1, 1, 0};
        const bool fast = expected.result == 2 && expected.faces.size() == Before + 2u &&
                          (expected.faces[Before] == ear || expected.faces[Before] == reversedEar);
        (fast ? fastWay : otherWays) += 1;
      }
    }
  };
  int fastWay = 0;
  int otherWays = 0;
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    std::vector<KVertex> vertices;
    for (const auto& p : shape.points) vertices.emplace_back(KPoint(p[0], p[1], p[2]));
    run(vertices, shape.corners, fastWay, otherWays);
  }
  EXPECT_GT(fastWay, 0);
  EXPECT_GT(otherWays, 0);
  // At random: points of a small lattice (every coincidence and collinear
  // run) or anywhere, off the plane or not, at scales from 1e-30 to 1e30.
  std::mt19937 random(977);
  std::uniform_int_distribution<int> lattice(-1, 1);
  std::uniform_real_distribution<float> any(-1.0f, 1.0f);
  std::uniform_int_distribution<int> exponent(-30, 30);
  fastWay = otherWays = 0;
  for (int round = 0; round < 2000; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    const float scale = std::pow(10.0f, static_cast<float>(exponent(random)));
    const bool grid = round % 2 == 0;
    const bool flat = round % 3 != 0;
    std::vector<KVertex> vertices;
    for (int i = 0; i < 4; ++i) {
      auto value = [&] { return grid ? static_cast<float>(lattice(random)) : any(random); };
      const float x = value();
      const float y = value();
      const float z = flat ? 0.0f : value();
      vertices.emplace_back(KPoint(scale * x, scale * y, scale * z));
    }
    run(vertices, {0, 1, 2, 3}, fastWay, otherWays);
  }
  EXPECT_GT(fastWay, 1000);
  EXPECT_GT(otherWays, 1000);
}

// Too few corners give nothing; a corner naming no vertex is refused with
// Triangulate's line, on the stack path and past it.
TEST(KTriangulationPolygonTest, ShortAndBadPolygonsAreRefused) {
  const std::vector<KVertex> vertices(12, KVertex(KPoint(0, 0, 0)));
  KTriangulation t;
  std::vector<KFace> faces;
  const std::int32_t two[] = {0, 1};
  EXPECT_EQ(t.TriangulatePolygon(two, 2, vertices, faces, false, false), 0);
  for (std::size_t n : {4u, 10u}) {
    std::vector<std::int32_t> corners(n, 0);
    for (std::size_t i = 0; i < n; ++i) corners[i] = static_cast<std::int32_t>(i);
    corners[2] = 12;
    LogCapture log;
    EXPECT_EQ(t.TriangulatePolygon(corners.data(), n, vertices, faces, false, true), 0);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"ST: Vertex index out of range 12"});
  }
  EXPECT_TRUE(faces.empty());
}

}  // namespace
