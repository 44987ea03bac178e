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

Outcome ByContour(const std::vector<std::int32_t>& corners, const std::vector<KVertex>& vertices,
                  bool reversed, bool check) {
  LogCapture log;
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
                  bool reversed, bool check) {
  LogCapture log;
  KTriangulation t;
  std::vector<KFace> faces(Before);
  const int result =
      t.TriangulatePolygon(corners.data(), corners.size(), vertices, faces, reversed, check);
  return Finish(result, t, faces, log);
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
