/*
 * Checks polygon triangulation by ear cutting, the merging of holes into their outer contours, and
 * the point-in-contour and arc cosine helpers they come with. Small builders turn literal points
 * and index lists into vertices and contours, and flatten the results into plain vectors that can
 * be compared. The first tests run under both the plain and the indexed search and expect exact
 * faces, contours and log lines. The later ones feed seeded random shapes to two search methods
 * and require identical outcomes, or compare a helper with a direct calculation written here.
 * Triangulation consumes the contour it is given, so each run needs a fresh one.
 */
#include "mesh/ktriangulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "core/kplane.h"
#include "support/logcapture.h"

namespace {

using FaceRow = std::tuple<int, int, int, int, int, int>;

std::vector<KVertex> Vertices(const std::vector<std::tuple<float, float, float>>& points) {
  std::vector<KVertex> vertices;
  for (const auto& [x, y, z] : points) vertices.emplace_back(KPoint(x, y, z));
  return vertices;
}

// Edge flags start at 1 for each vertex, so a 0 found in a result was put there by the bridging or
// the cutting, unless the test itself cleared it.
KContour Contour(const std::vector<int>& indices, std::uint8_t userFlag = 0) {
  KContour contour;
  for (int i : indices) contour.emplace_back(i, 1, userFlag);
  return contour;
}

// Range(4, 3) gives 4, 5, 6. A count of 0 gives an empty contour, which the short contour test
// relies on.
KContour Range(int first, int count) {
  std::vector<int> indices;
  for (int i = 0; i < count; ++i) indices.push_back(first + i);
  return Contour(indices);
}

// Flattens a face to its three indices and three edge flags. Flag 0 belongs to the edge a-b, flag
// 1 to b-c and flag 2 to c-a, so {0, 1, 2, 1, 1, 0} is a triangle whose edge 2-0 is an inner
// diagonal.
std::vector<FaceRow> Faces(const std::vector<KFace>& faces) {
  std::vector<FaceRow> out;
  for (const KFace& f : faces)
    out.emplace_back(f.a, f.b, f.c, f.EdgeFlags[0], f.EdgeFlags[1], f.EdgeFlags[2]);
  return out;
}

std::vector<int> Indices(const KContour& contour) {
  std::vector<int> out;
  for (const KEdgeVertex& r : contour) out.push_back(r.index);
  return out;
}

// The flag stored with a vertex describes the edge from that vertex to the next one; the last
// vertex holds the flag of the closing edge.
std::vector<int> EdgeFlags(const KContour& contour) {
  std::vector<int> out;
  for (const KEdgeVertex& r : contour) out.push_back(r.edgeFlag);
  return out;
}

// Runs every test under both forms of the searches.
class KTriangulationTest : public ::testing::TestWithParam<KTriangulation::Method> {};

// Counterclockwise seen from +z, so faces in index order look toward +z.
const auto kSquare = Vertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});

TEST_P(KTriangulationTest, SquareFacesFollowTheReference) {
  struct Case {
    KVector reference;
    bool twoSided;
    std::vector<FaceRow> faces;
  };
  // The square is cut along the diagonal 0-2, which has flag 0 in both triangles while the four
  // sides keep 1. A zero reference gives no side to turn to, and the expected faces then run
  // against the contour's order. With two sides, each front face is followed at once by its back
  // face.
  const Case cases[] = {
      {KVector(0, 0, 1), false, {{0, 1, 2, 1, 1, 0}, {0, 2, 3, 0, 1, 1}}},
      {KVector(0, 0, 0), false, {{2, 1, 0, 1, 1, 0}, {3, 2, 0, 1, 0, 1}}},
      {KVector(0, 0, 1),
       true,
       {{0, 1, 2, 1, 1, 0}, {6, 5, 4, 1, 1, 0}, {0, 2, 3, 0, 1, 1}, {7, 6, 4, 1, 0, 1}}},
      // The reference pointing away: the faces turn toward it.
      {KVector(0, 0, -2), false, {{2, 1, 0, 1, 1, 0}, {3, 2, 0, 1, 0, 1}}},
  };
  for (const Case& c : cases) {
    LogCapture log;
    KTriangulation t(GetParam());
    KContour contour = Range(0, 4);
    std::vector<KFace> faces;
    // The argument 4 is added to the indices of back faces, so that they can use a second set of
    // vertices: the back of 0, 1, 2 is 6, 5, 4.
    EXPECT_EQ(t.Triangulate(contour, kSquare, faces, c.reference, c.twoSided, 4, true),
              int(c.faces.size()));
    EXPECT_EQ(Faces(faces), c.faces);
    // One corner is removed for the first ear. The last three corners become a face without being
    // removed, so a successful run leaves a contour of three.
    EXPECT_EQ(contour.size(), 3u);
    EXPECT_TRUE(log.Lines().empty());
  }
}

TEST_P(KTriangulationTest, TriangleKeepsItsClosingEdgeFlag) {
  KTriangulation t(GetParam());
  KContour contour = Range(0, 3);
  // Clears the flag of the edge 2-0. It must show up as the third flag of the front face and,
  // since the back face runs 12, 11, 10, as its third flag too, because 10-12 is the same edge.
  contour.back().edgeFlag = 0;
  std::vector<KFace> faces;
  EXPECT_EQ(t.Triangulate(contour, kSquare, faces, KVector(0, 0, 1), true, 10, true), 2);
  EXPECT_EQ(Faces(faces), (std::vector<FaceRow>{{0, 1, 2, 1, 1, 0}, {12, 11, 10, 1, 1, 0}}));
}

TEST_P(KTriangulationTest, ShortContoursGiveNothing) {
  LogCapture log;
  KTriangulation t(GetParam());
  // Fewer than three corners is an ordinary empty result, with no face and no log line.
  for (int n = 0; n < 3; ++n) {
    KContour contour = Range(0, n);
    std::vector<KFace> faces;
    EXPECT_EQ(t.Triangulate(contour, kSquare, faces, KVector(0, 0, 1), false, 0, true), 0);
    EXPECT_TRUE(faces.empty());
  }
  EXPECT_TRUE(log.Lines().empty());

  // In a list an empty contour is skipped, a short one fails the list and
  // the faces go back to their number on entry.
  std::vector<KFace> faces(1);
  // The face already in the vector must survive: 1 on entry plus 2 for the square makes 3.
  KContourList ok{KContour(), Range(0, 4)};
  EXPECT_EQ(t.TriangulateContours(ok, kSquare, faces, KVector(0, 0, 1), false, 0), 2);
  EXPECT_EQ(faces.size(), 3u);
  // The square would bring the count from 3 to 5, but the contour of two corners fails the list,
  // so both new faces are dropped and the count is 3 again.
  KContourList bad{Range(0, 4), Range(0, 2), Range(0, 3)};
  EXPECT_EQ(t.TriangulateContours(bad, kSquare, faces, KVector(0, 0, 1), false, 0), 0);
  EXPECT_EQ(faces.size(), 3u);
  EXPECT_EQ(std::next(bad.begin(), 2)->size(), 3u);  // never reached
}

// The edges 0-1 and 2-3 cross at (0.5, 0.5). With the crossing check the contour is refused before
// anything is cut and keeps its four entries. Without it one corner is cut before the search gets
// stuck, so three entries are left in the contour, yet no face may reach the caller.
TEST_P(KTriangulationTest, FigureEight) {
  const auto vertices = Vertices({{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}});
  {
    LogCapture log;
    KTriangulation t(GetParam());
    KContour contour = Range(0, 4);
    std::vector<KFace> faces;
    EXPECT_EQ(t.Triangulate(contour, vertices, faces, KVector(0, 0, 1), false, 0, true), 0);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"ST: Edge crossing 4"});
    EXPECT_EQ(Indices(contour), (std::vector<int>{0, 1, 2, 3}));
  }
  {
    LogCapture log;
    KTriangulation t(GetParam());
    KContour contour = Range(0, 4);
    std::vector<KFace> faces;
    EXPECT_EQ(t.Triangulate(contour, vertices, faces, KVector(0, 0, 1), false, 0, false), 0);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"ST: Triangulation problem. Left 3"});
    EXPECT_TRUE(faces.empty());
    EXPECT_EQ(contour.size(), 3u);
  }
}

TEST_P(KTriangulationTest, CollinearPoints) {
  KTriangulation t(GetParam());
  {
    // Three corners are accepted as they are, even without area; the search for an ear starts to
    // matter from four corners on.
    const auto vertices = Vertices({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    KContour contour = Range(0, 3);
    std::vector<KFace> faces;
    EXPECT_EQ(t.Triangulate(contour, vertices, faces, KVector(0, 0, 1), false, 0, true), 1);
    EXPECT_EQ(Faces(faces), (std::vector<FaceRow>{{0, 1, 2, 1, 1, 1}}));
  }
  {
    // A straight corner is not cut.
    const auto vertices = Vertices({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}});
    KContour contour = Range(0, 4);
    std::vector<KFace> faces;
    // Corner 1 lies on the line from 0 to 2, so cutting it would give a face without area and
    // leave it on the edge of the rest. The first cut is therefore at corner 2, and the diagonal
    // 1-3 carries flag 0 in both faces.
    EXPECT_EQ(t.Triangulate(contour, vertices, faces, KVector(0, 0, 1), false, 0, true), 2);
    EXPECT_EQ(Faces(faces), (std::vector<FaceRow>{{1, 2, 3, 1, 1, 0}, {1, 3, 0, 0, 1, 1}}));
  }
  {
    // Nothing but a straight run: every candidate is blocked.
    LogCapture log;
    const auto vertices = Vertices({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    KContour contour = Range(0, 4);
    std::vector<KFace> faces;
    EXPECT_EQ(t.Triangulate(contour, vertices, faces, KVector(0, 0, 1), false, 0, true), 0);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"ST: Triangulation problem. Left 4"});
    EXPECT_EQ(contour.size(), 4u);
  }
}

TEST_P(KTriangulationTest, IndexOutsideTheVerticesIsRefused) {
  LogCapture log;
  KTriangulation t(GetParam());
  // The two values just outside the valid range 0 to 3. Both runs write to the same log, so the
  // lines are expected in this order.
  for (int bad : {-1, 4}) {
    KContour contour = Contour({0, 1, bad, 3});
    std::vector<KFace> faces;
    EXPECT_EQ(t.Triangulate(contour, kSquare, faces, KVector(0, 0, 1), false, 0, true), 0);
    EXPECT_TRUE(faces.empty());
  }
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"ST: Vertex index out of range -1",
                                                   "ST: Vertex index out of range 4"}));
  // The hole merging leaves such a list as it is.
  KContourList list{Contour({0, 1, 2, 3}), Contour({3, 2, 9})};
  EXPECT_TRUE(t.TriangulateWithHoles(list, kSquare, KVector(0, 0, 1)));
  EXPECT_EQ(Indices(list.back()), (std::vector<int>{3, 2, 9}));
}

// Outer square 0..3 (clockwise seen from +z) and a hole 4..7.
const auto kFrame = Vertices({{0, 0, 0},
                              {0, 10, 0},
                              {10, 10, 0},
                              {10, 0, 0},
                              {3, 3, 0},
                              {7, 3, 0},
                              {7, 7, 0},
                              {3, 7, 0},
                              {20, 20, 0},
                              {22, 20, 0},
                              {22, 22, 0},
                              {20, 22, 0},
                              {8, 1, 0},
                              {9, 1, 0},
                              {9, 2, 0},
                              {8, 2, 0}});

// The bridged contour enters the hole from 0 at 4, goes round the hole back to 4, returns to 0 and
// then follows the outer square. Both passes of the bridge, 0-4 and 4-0, have edge flag 0.
// Reversing both input contours must not change the result.
TEST_P(KTriangulationTest, HoleIsBridgedIntoItsOuterContour) {
  for (bool reversed : {false, true}) {
    KTriangulation t(GetParam());
    KContourList list{Contour({0, 1, 2, 3}), Contour({4, 5, 6, 7})};
    if (reversed) {
      list = {Contour({3, 2, 1, 0}), Contour({7, 6, 5, 4})};
    }
    EXPECT_TRUE(t.TriangulateWithHoles(list, kFrame, KVector(0, 0, 2)));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(Indices(list.front()), (std::vector<int>{0, 4, 5, 6, 7, 4, 0, 1, 2, 3}));
    EXPECT_EQ(EdgeFlags(list.front()), (std::vector<int>{0, 1, 1, 1, 1, 0, 1, 1, 1, 1}));
    // The reference has length 2, so this also shows that the stored normal has been brought to
    // length 1.
    EXPECT_EQ(t.normal.z, 1.0f);

    // The repeated bridge indices block nothing: the ring is cut into eight
    // faces that all face +z.
    std::vector<KFace> faces;
    // The merged contour has 4 + 4 corners and 2 more for the bridge; 10 corners give 10 - 2 = 8
    // faces.
    EXPECT_EQ(t.TriangulateContours(list, kFrame, faces, KVector(0, 0, 1), false, 0), 8);
    double area = 0;
    for (const KFace& f : faces) {
      const KPoint& a = kFrame[f.a].Position;
      const KPoint& b = kFrame[f.b].Position;
      const KPoint& c = kFrame[f.c].Position;
      // This is twice the signed area of the face seen from +z. A positive value proves the
      // winding, and the halves add up to the outer square less the hole, 100 - 16 = 84. A hole
      // covered by mistake or a face laid over another would change the sum.
      const double z =
          (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
      EXPECT_GT(z, 0.0);
      area += z / 2;
    }
    EXPECT_DOUBLE_EQ(area, 100.0 - 16.0);
  }
}

TEST_P(KTriangulationTest, HolesAndOuterContoursInOtherArrangements) {
  KTriangulation t(GetParam());
  {
    KContourList empty;
    // An empty list is a success, not an error.
    EXPECT_TRUE(t.TriangulateWithHoles(empty, kFrame, KVector(0, 0, 1)));
    // A single contour facing away is reversed.
    KContourList one{Contour({4, 5, 6, 7})};
    EXPECT_TRUE(t.TriangulateWithHoles(one, kFrame, KVector(0, 0, 1)));
    EXPECT_EQ(Indices(one.front()), (std::vector<int>{7, 6, 5, 4}));
  }
  {
    // A hole outside every outer contour stays, reversed, as its own region.
    KContourList list{Contour({0, 1, 2, 3}), Contour({8, 9, 10, 11})};
    EXPECT_TRUE(t.TriangulateWithHoles(list, kFrame, KVector(0, 0, 1)));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(Indices(list.front()), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Indices(list.back()), (std::vector<int>{11, 10, 9, 8}));
  }
  {
    // Two holes are bridged in list order; the second never reuses the
    // indices of the first bridge (0 and 4).
    KContourList list{Contour({0, 1, 2, 3}), Contour({4, 5, 6, 7}), Contour({12, 13, 14, 15})};
    EXPECT_TRUE(t.TriangulateWithHoles(list, kFrame, KVector(0, 0, 1)));
    ASSERT_EQ(list.size(), 1u);
    const std::vector<int> merged = Indices(list.front());
    // Three contours of four corners and two extra entries for each of the two bridges: 12 + 4 =
    // 16, which later gives 14 faces.
    EXPECT_EQ(merged.size(), 16u);
    EXPECT_EQ(std::vector<int>(merged.begin(), merged.begin() + 2), (std::vector<int>{0, 4}));
    // Index 12 comes twice, on entering the hole and on leaving it. The entry before its first
    // place is the outer end of the second bridge. Stepping back is allowed because the list was
    // just seen to begin with 0.
    const auto first12 = std::find(merged.begin(), merged.end(), 12);
    ASSERT_NE(first12, merged.end());
    const int before = *std::prev(first12);
    EXPECT_NE(before, 0);
    EXPECT_NE(before, 4);
    std::vector<KFace> faces;
    EXPECT_EQ(t.TriangulateContours(list, kFrame, faces, KVector(0, 0, 1), false, 0), 14);
  }
}

TEST_P(KTriangulationTest, NestedRegions) {
  // Outer 0..3, hole 4..7, the island 8..11 inside the hole and the hole
  // 12..15 inside the island.
  auto vertices = Vertices({{-10, -10, 0},
                            {-10, 10, 0},
                            {10, 10, 0},
                            {10, -10, 0},
                            {-6, -6, 0},
                            {6, -6, 0},
                            {6, 6, 0},
                            {-6, 6, 0},
                            {-4, -4, 0},
                            {-4, 4, 0},
                            {4, 4, 0},
                            {4, -4, 0},
                            {-1, -1, 0},
                            {1, -1, 0},
                            {1, 1, 0},
                            {-1, 1, 0}});
  // The contours alternate in winding from the outside in, so 12..15 is a hole that lies inside
  // two outer contours, 0..3 and 8..11. Only the list order differs between the two passes, and it
  // decides which of the two the hole is given to.
  for (bool islandFirst : {false, true}) {
    KTriangulation t(GetParam());
    KContourList list;
    if (islandFirst) {
      list = {Contour({8, 9, 10, 11}), Contour({0, 1, 2, 3}), Contour({4, 5, 6, 7}),
              Contour({12, 13, 14, 15})};
    } else {
      list = {Contour({0, 1, 2, 3}), Contour({4, 5, 6, 7}), Contour({8, 9, 10, 11}),
              Contour({12, 13, 14, 15})};
    }
    EXPECT_TRUE(t.TriangulateWithHoles(list, vertices, KVector(0, 0, 1)));
    // The inner hole joins whichever enclosing outer contour comes later.
    // Given to the outer contour it finds no bridge (the island is in the
    // way) and stays as a region of its own, turned around.
    if (islandFirst) {
      ASSERT_EQ(list.size(), 3u);
      EXPECT_EQ(Indices(list.front()), (std::vector<int>{8, 9, 10, 11}));
      EXPECT_EQ(Indices(*std::next(list.begin())),
                (std::vector<int>{0, 4, 5, 6, 7, 4, 0, 1, 2, 3}));
      EXPECT_EQ(Indices(list.back()), (std::vector<int>{15, 14, 13, 12}));
    } else {
      // Here the island comes after the outer contour, so the inner hole goes to the island. Each
      // hole has a free bridge, and two merged contours of ten entries are left.
      ASSERT_EQ(list.size(), 2u);
      EXPECT_EQ(Indices(list.front()), (std::vector<int>{0, 4, 5, 6, 7, 4, 0, 1, 2, 3}));
      EXPECT_EQ(Indices(list.back()), (std::vector<int>{8, 12, 13, 14, 15, 12, 8, 9, 10, 11}));
    }
  }
}

// Star polygons: n points at random radii around the origin.
std::vector<KVertex> Star(std::mt19937& random, int n, double cx = 0, double cy = 0,
                          double rmin = 1, double rmax = 10) {
  std::uniform_real_distribution<double> radius(rmin, rmax);
  std::vector<KVertex> vertices;
  // The angles grow in equal steps, so the outline runs counterclockwise and, from three points
  // on, cannot cross itself however far the radii jump. One radius is drawn for each point, so a
  // change in the number of points shifts the random values of whatever is built afterwards.
  for (int i = 0; i < n; ++i) {
    const double angle = 2 * M_PI * i / n;
    const double r = radius(random);
    vertices.emplace_back(
        KPoint(float(cx + r * std::cos(angle)), float(cy + r * std::sin(angle)), 0.0f));
  }
  return vertices;
}

TEST_P(KTriangulationTest, StarPolygonsKeepAreaAndWinding) {
  std::mt19937 random(7);
  for (int round = 0; round < 12; ++round) {
    // Sizes run from 5 to 5 + 11 * 17 = 192.
    const int n = 5 + round * 17;
    const std::vector<KVertex> vertices = Star(random, n);
    double area = 0;
    for (int i = 0; i < n; ++i) {
      const KPoint& a = vertices[i].Position;
      const KPoint& b = vertices[(i + 1) % n].Position;
      // The shoelace sum gives the expected area apart from the triangulation. It is positive
      // because the star runs counterclockwise.
      area += (double(a.x) * b.y - double(b.x) * a.y) / 2;
    }
    for (bool clockwise : {false, true}) {
      KTriangulation t(GetParam());
      KContour contour = Range(0, n);
      // The reversed contour must give front faces that still look toward +z, since the reference
      // decides the side and not the order of the input.
      if (clockwise) contour.reverse();
      std::vector<KFace> faces;
      ASSERT_EQ(t.Triangulate(contour, vertices, faces, KVector(0, 0, 1), true, n, true),
                2 * (n - 2));
      double sum = 0;
      for (std::size_t i = 0; i < faces.size(); ++i) {
        const KFace& f = faces[i];
        // Front and back faces alternate, so an odd position is a back face. Its indices were
        // moved by n and have to be moved back before they can be looked up.
        const bool back = i % 2 == 1;
        const KPoint& a = vertices[f.a - (back ? n : 0)].Position;
        const KPoint& b = vertices[f.b - (back ? n : 0)].Position;
        const KPoint& c = vertices[f.c - (back ? n : 0)].Position;
        const double z =
            (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
        // Zero is allowed because rounding can leave a face with no measurable area. Only front
        // faces enter the sum; with the back faces included it would cancel out.
        EXPECT_GE(back ? -z : z, 0.0);
        if (!back) sum += z / 2;
      }
      EXPECT_NEAR(sum, area, 1e-4 * area);
    }
  }
}

// A ring given as one outline that runs from the outer edge in to the hole
// and back along the same edge, so that the two corners of that zero-width
// bridge come twice: as the same vertices, and as copies at the same
// places (a model file's polygon numbered by corner). Both are cut into
// n - 2 triangles that cover the ring and none of the hole; a polygon that
// only goes back and forth between two places still gives nothing.
TEST_P(KTriangulationTest, RingWithAZeroWidthBridge) {
  for (const int sides : {4, 8, 32}) {
    std::vector<KVertex> vertices;
    std::vector<int> outline;
    double area = 0;
    for (int i = 0; i < sides; ++i) {
      const double a = 2 * M_PI * i / sides;
      vertices.emplace_back(KPoint(float(10 * std::cos(a)), float(10 * std::sin(a)), 0.0f));
    }
    for (int i = 0; i < sides; ++i) {
      const double a = 2 * M_PI * i / sides;
      vertices.emplace_back(KPoint(float(5 * std::cos(a)), float(5 * std::sin(a)), 0.0f));
    }
    // A regular polygon with n corners at radius R has the area n * R * R * sin(2 * pi / n) / 2.
    // For 4 sides this is 200 for the outer and 50 for the inner square, so the ring has 150.
    area = 0.5 * sides * (100.0 - 25.0) * std::sin(2 * M_PI / sides);
    // For 4 sides the outline is 0, 1, 2, 3, 0, 4, 7, 6, 5, 4. The outer edge runs
    // counterclockwise and the hole clockwise, and the closing edge 4-0 is the way back over the
    // bridge. That makes 2 * sides + 2 corners.
    for (int i = 0; i < sides; ++i) outline.push_back(i);
    outline.push_back(0);
    outline.push_back(sides);
    for (int i = sides - 1; i >= 1; --i) outline.push_back(sides + i);
    outline.push_back(sides);
    for (const bool copies : {false, true}) {
      SCOPED_TRACE(std::to_string(sides) + (copies ? " sides, copies" : " sides"));
      std::vector<KVertex> corners = vertices;
      std::vector<int> contourIndices = outline;
      // Each visit of a corner gets a vertex of its own. The bridge ends then have different
      // indices at equal positions, so the search cannot recognise them by index alone.
      if (copies) {
        corners.clear();
        contourIndices.clear();
        for (int index : outline) {
          contourIndices.push_back(static_cast<int>(corners.size()));
          corners.push_back(vertices[static_cast<std::size_t>(index)]);
        }
      }
      const int n = static_cast<int>(contourIndices.size());
      KTriangulation t(GetParam());
      KContour contour = Contour(contourIndices);
      std::vector<KFace> faces;
      ASSERT_EQ(t.Triangulate(contour, corners, faces, KVector(0, 0, 1), false, 0, true), n - 2);
      double sum = 0;
      for (const KFace& f : faces) {
        const KPoint& a = corners[static_cast<std::size_t>(f.a)].Position;
        const KPoint& b = corners[static_cast<std::size_t>(f.b)].Position;
        const KPoint& c = corners[static_cast<std::size_t>(f.c)].Position;
        const double z =
            (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
        EXPECT_GE(z, 0.0);
        sum += z / 2;
        // The nearest the hole's edge comes to the origin is 5 * cos(pi / sides), about 3.54 for 4
        // sides. The centre of a face inside the ring must lie beyond that, so a face laid across
        // the middle of the hole is caught.
        const double cx = (double(a.x) + b.x + c.x) / 3;
        const double cy = (double(a.y) + b.y + c.y) / 3;
        EXPECT_GT(std::hypot(cx, cy), 5.0 * std::cos(M_PI / sides) - 1e-4);
      }
      EXPECT_NEAR(sum, area, 1e-4 * area);
    }
  }
  const auto twoPlaces = Vertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}});
  KTriangulation t(GetParam());
  KContour contour = Range(0, 4);
  std::vector<KFace> faces;
  LogCapture log;
  // The crossing check is off, so the cutting itself has to give up on a polygon without area.
  EXPECT_EQ(t.Triangulate(contour, twoPlaces, faces, KVector(0, 0, 1), false, 0, false), 0);
  EXPECT_TRUE(faces.empty());
}

TEST_P(KTriangulationTest, DegenerateContoursEndWithAResult) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    std::vector<std::tuple<float, float, float>> points;
    std::vector<int> order;
  };
  // The orders matter as much as the points: "one point" repeats a single index, "equal points"
  // uses different indices at one place, and "there and back" returns over the same vertex. Which
  // of them succeed is left open.
  std::vector<Case> cases = {
      {"one point", {{1, 1, 0}}, {0, 0, 0, 0, 0, 0}},
      {"equal points", {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}}, {0, 1, 2, 3, 4}},
      {"there and back", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2, 1}},
      {"not a number", {{0, 0, 0}, {1, 0, 0}, {nan, 1, 0}, {0, 1, 0}}, {0, 1, 2, 3}},
      {"infinite", {{0, 0, 0}, {inf, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 3}},
  };
  // A long zigzag folded onto itself.
  Case fold{"fold", {}, {}};
  // The integer division puts two points at each height: 0 and 1 at y = 0, 2 and 3 at y = 0.1. The
  // closing edge from (1, 3.9) back to (0, 0) cuts across the steps in between.
  for (int i = 0; i < 80; ++i) {
    fold.points.emplace_back(float(i % 2), float(i / 2) * 0.1f, 0.0f);
    fold.order.push_back(i);
  }
  cases.push_back(fold);
  for (const Case& c : cases) {
    const std::vector<KVertex> vertices = Vertices(c.points);
    for (bool check : {true, false}) {
      for (const KVector& reference : {KVector(0, 0, 1), KVector(0, 0, 0)}) {
        LogCapture log;
        KTriangulation t(GetParam());
        KContour contour = Contour(c.order);
        std::vector<KFace> faces;
        const int n = static_cast<int>(c.order.size());
        const int result = t.Triangulate(contour, vertices, faces, reference, false, 0, check);
        // A run gives either the full set of faces or nothing, and it writes exactly one log line
        // when it gives nothing. A partial result would leave the caller with a torn surface and
        // no sign of it.
        EXPECT_TRUE(result == 0 || result == n - 2) << c.name;
        EXPECT_EQ(faces.size(), std::size_t(result)) << c.name;
        EXPECT_EQ(log.Lines().size(), result == 0 ? 1u : 0u) << c.name;
      }
      KTriangulation t(GetParam());
      // The same contour twice: neither lies properly inside the other, and merging must still
      // come to an end and report success.
      KContourList list{Contour(c.order), Contour(c.order)};
      EXPECT_TRUE(t.TriangulateWithHoles(list, vertices, KVector(0, 0, 1))) << c.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, KTriangulationTest,
                         ::testing::Values(KTriangulation::Method::Plain,
                                           KTriangulation::Method::Indexed),
                         [](const auto& info) {
                           // The names become part of the test names, so they must be unique and
                           // free of spaces. Automatic is not run here; the small polygon test
                           // compares it with Plain.
                           return info.param == KTriangulation::Method::Plain
                                      ? std::string("Plain")
                                      : std::string("Indexed");
                         });

// ---- The indexed searches give exactly the plain results. ----

struct SearchOutcome {
  int result = 0;
  std::vector<FaceRow> faces;
  // With holes this holds the contours twice, first as merged and then as the cutting left them. A
  // difference in the bridges is thus seen even if the leftovers agree.
  std::vector<std::vector<int>> contours;
  std::vector<std::vector<int>> flags;
  std::vector<std::string> log;
  // The defaulted comparison covers each member, so a field added here takes part in the identity
  // tests without further code.
  bool operator==(const SearchOutcome&) const = default;
};

SearchOutcome RunTriangulation(KTriangulation::Method method, const std::vector<KVertex>& vertices,
                               const KContourList& input, const KVector& reference, bool holes,
                               bool checkCrossings) {
  LogCapture log;
  SearchOutcome run;
  KTriangulation t(method);
  // Works on a copy, because merging and cutting change the list, and the caller passes the same
  // input to the next method.
  KContourList list = input;
  std::vector<KFace> faces;
  if (holes) {
    t.TriangulateWithHoles(list, vertices, reference);
    for (const KContour& c : list) {
      run.contours.push_back(Indices(c));
      run.flags.push_back(EdgeFlags(c));
    }
    run.result = t.TriangulateContours(list, vertices, faces, reference, true, 1000);
  } else {
    // Without holes just the first contour is used. The crossing check setting matters on this
    // path alone.
    run.result = t.Triangulate(list.front(), vertices, faces, reference, false, 0, checkCrossings);
  }
  for (const KContour& c : list) {
    run.contours.push_back(Indices(c));
    run.flags.push_back(EdgeFlags(c));
  }
  run.faces = Faces(faces);
  run.log = log.Lines();
  return run;
}

void ExpectSame(const std::vector<KVertex>& vertices, const KContourList& list,
                const KVector& reference, bool holes, bool checkCrossings,
                const std::string& what) {
  const SearchOutcome plain = RunTriangulation(KTriangulation::Method::Plain, vertices, list,
                                               reference, holes, checkCrossings);
  const SearchOutcome indexed = RunTriangulation(KTriangulation::Method::Indexed, vertices, list,
                                                 reference, holes, checkCrossings);
  // The counts are compared first so that a failure prints both numbers; the next line then covers
  // faces, contours, flags and log.
  EXPECT_EQ(plain.result, indexed.result) << what;
  EXPECT_TRUE(plain == indexed) << what;
}

// A polygon of a few corners whose sides are cut into many points: long
// collinear runs along slanted lines, where the crossing tests are decided
// by rounding.
std::vector<KVertex> Subdivided(std::mt19937& random, int corners, int perSide) {
  const std::vector<KVertex> star = Star(random, corners, 1.0, 2.0, 3, 9);
  std::vector<KVertex> vertices;
  for (int c = 0; c < corners; ++c) {
    const KPoint& a = star[c].Position;
    const KPoint& b = star[(c + 1) % corners].Position;
    for (int i = 0; i < perSide; ++i) {
      // t stops short of 1, so the end of a side is added once, as the start of the next. With 4
      // points a side it takes 0, 0.25, 0.5 and 0.75, and the total is corners * perSide.
      const float t = float(i) / perSide;
      vertices.emplace_back(KPoint(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), 0.0f));
    }
  }
  return vertices;
}

TEST(KTriangulationIdentityTest, RandomContoursGiveThePlainResults) {
  std::mt19937 random(2024);
  std::uniform_int_distribution<int> size(3, 160);
  int successes = 0;
  int failures = 0;
  constexpr int kKinds = 7;
  // Twelve rounds of each kind. As the number of kinds is odd, a kind falls on even and odd rounds
  // in turn and so meets the reference from both sides, apart from the tilted kind with its fixed
  // one.
  for (int round = 0; round < 12 * kKinds; ++round) {
    int n = size(random);
    std::vector<KVertex> vertices;
    std::vector<int> order;
    const int kind = round % kKinds;
    if (kind == 0 || kind == 1) {
      vertices = Star(random, n, 3.0, -2.0);
    } else if (kind == 2) {
      // Lattice points: collinear runs, repeated points, straight corners.
      vertices = Star(random, n, 0, 0, 2, 8);
      for (KVertex& v : vertices) {
        v.Position.x = std::round(v.Position.x);
        v.Position.y = std::round(v.Position.y);
      }
    } else if (kind == 3) {
      // Points anywhere: self-crossing contours.
      std::uniform_real_distribution<float> any(-5.0f, 5.0f);
      for (int i = 0; i < n; ++i) vertices.emplace_back(KPoint(any(random), any(random), 0.0f));
    } else if (kind == 4) {
      // A tilted plane with a slanted reference.
      vertices = Star(random, n);
      for (KVertex& v : vertices) {
        const float x = v.Position.x;
        v.Position = KPoint(x * 0.6f, v.Position.y, x * 0.8f + 4.0f);
      }
    } else if (kind == 5) {
      vertices = Subdivided(random, 3 + round % 5, 4 + n / 8);
      // The number of points has changed, and the index order below is built from n.
      n = static_cast<int>(vertices.size());
    } else {
      // The same vertex visited twice, as after a bridge.
      vertices = Star(random, n, 0, 0, 4, 9);
      for (int i = 0; i < n; ++i) {
        order.push_back(i);
        if (i % 7 == 3) order.push_back(i);
      }
      // After the last point the path goes back to 0, across to n / 2 and, by the closing edge, to
      // 0 again, so it runs over one line in both directions.
      order.push_back(0);
      order.push_back(n / 2);
    }
    if (order.empty()) {
      for (int i = 0; i < n; ++i) order.push_back(i);
    }
    // Tilting maps the x axis to (0.6, 0, 0.8) and leaves y alone; the cross product of the two is
    // (-0.8, 0, 0.6), the normal of the tilted plane.
    const KVector reference =
        kind == 4 ? KVector(-0.8f, 0.0f, 0.6f) : KVector(0, 0, round % 2 == 0 ? 1.0f : -1.0f);
    KContourList list{Contour(order)};
    for (bool check : {true, false}) {
      ExpectSame(vertices, list, reference, false, check, "round " + std::to_string(round));
      const SearchOutcome plain =
          RunTriangulation(KTriangulation::Method::Plain, vertices, list, reference, false, check);
      (plain.result > 0 ? successes : failures) += 1;
    }
  }
  // The inputs reach both outcomes.
  EXPECT_GT(successes, 30);
  EXPECT_GT(failures, 15);
}

// Small polygons take a lean ear test in the automatic mode: random convex
// and non-convex quads, triangles and polygons of up to eight corners,
// degenerate ones among them (repeated corners, collinear runs, zero area,
// lattice points), flat and tilted, give the forced plain results.
TEST(KTriangulationIdentityTest, SmallPolygonsGiveThePlainResults) {
  std::mt19937 random(77);
  std::uniform_real_distribution<float> any(-2.0f, 2.0f);
  std::uniform_int_distribution<int> lattice(0, 2);
  std::uniform_int_distribution<int> corners(3, 8);
  int successes = 0;
  int failures = 0;
  constexpr int kKinds = 6;
  for (int round = 0; round < 600 * kKinds; ++round) {
    const int kind = round % kKinds;
    // The first three kinds are quads; the others have 3 to 8 corners.
    const int n = kind < 3 ? 4 : corners(random);
    std::vector<KVertex> vertices;
    if (kind == 0) {
      // Convex: corners in angle order on a jittered ellipse.
      std::vector<float> angles;
      // Moves the range -2..2 to 0..4 and scales it by half of pi, which gives angles over the
      // full circle. Sorting them afterwards is what makes the corners run round the ellipse in
      // order.
      for (int i = 0; i < n; ++i) angles.push_back((any(random) + 2.0f) * 1.5707964f);
      std::sort(angles.begin(), angles.end());
      const float rx = 0.5f + std::abs(any(random));
      const float ry = 0.5f + std::abs(any(random));
      for (float a : angles)
        vertices.emplace_back(KPoint(rx * std::cos(a), ry * std::sin(a), 0.0f));
    } else if (kind == 1 || kind == 3) {
      // Anywhere: reflex corners and self-crossings.
      for (int i = 0; i < n; ++i) vertices.emplace_back(KPoint(any(random), any(random), 0.0f));
    } else if (kind == 2 || kind == 4) {
      // Lattice points: repeated corners, collinear runs, zero area.
      for (int i = 0; i < n; ++i)
        vertices.emplace_back(
            KPoint(static_cast<float>(lattice(random)), static_cast<float>(lattice(random)), 0.0f));
    } else {
      // Anywhere in space, off any plane.
      for (int i = 0; i < n; ++i)
        vertices.emplace_back(KPoint(any(random), any(random), any(random)));
    }
    // Since the kinds repeat every six rounds, this condition picks kinds 1 and 4. A change to the
    // number of kinds would also change which shapes are tilted.
    if (round % 3 == 1) {
      for (KVertex& v : vertices) {
        const float x = v.Position.x;
        v.Position = KPoint(x * 0.6f, v.Position.y, v.Position.z + x * 0.8f + 4.0f);
      }
    }
    // The references repeat every four rounds: even kinds meet the zero vector and +z, odd kinds
    // the slanted one and -z. Many of them do not match the polygon's plane, and both methods must
    // treat that alike.
    const KVector reference = round % 4 == 0   ? KVector(0, 0, 0)
                              : round % 4 == 1 ? KVector(-0.8f, 0.0f, 0.6f)
                              : round % 4 == 2 ? KVector(0, 0, 1)
                                               : KVector(0, 0, -1);
    KContourList list{Range(0, n)};
    for (bool check : {true, false}) {
      const SearchOutcome plain =
          RunTriangulation(KTriangulation::Method::Plain, vertices, list, reference, false, check);
      // Automatic chooses its search by itself; log lines and leftover contours have to agree with
      // Plain, not just the faces.
      const SearchOutcome lean = RunTriangulation(KTriangulation::Method::Automatic, vertices, list,
                                                  reference, false, check);
      EXPECT_TRUE(plain == lean) << "round " << round << " check " << check;
      (plain.result > 0 ? successes : failures) += 1;
    }
  }
  // The inputs reach both outcomes.
  EXPECT_GT(successes, 1000);
  EXPECT_GT(failures, 100);
}

TEST(KTriangulationIdentityTest, RandomHolesGiveThePlainResults) {
  std::mt19937 random(99);
  for (int round = 0; round < 24; ++round) {
    const int n = 40 + round * 9;
    // The stars reach 30 to 40 from the origin and enclose the holes. Every third round has a
    // small outline instead, at most 9 from (1, 2), so the hole centres at distance 15 lie outside
    // it.
    std::vector<KVertex> vertices =
        round % 3 == 2 ? Subdivided(random, 4, n / 4) : Star(random, n, 0, 0, 30, 40);
    KContourList list{Range(0, static_cast<int>(vertices.size()))};
    const int holes = 1 + round % 6;
    for (int h = 0; h < holes; ++h) {
      // Taken before the hole is appended, because the contour's indices must point at the hole's
      // place in the shared vertex list.
      const int first = static_cast<int>(vertices.size());
      const double angle = 2 * M_PI * h / holes;
      std::vector<KVertex> hole =
          Star(random, 6 + h * 3, 15 * std::cos(angle), 15 * std::sin(angle), 2, 5);
      if (round % 4 == 3) {
        // Holes on a lattice: their corners line up with each other.
        for (KVertex& v : hole) {
          v.Position.x = std::round(v.Position.x);
          v.Position.y = std::round(v.Position.y);
        }
      }
      vertices.insert(vertices.end(), hole.begin(), hole.end());
      KContour contour = Range(first, static_cast<int>(hole.size()));
      if (round % 5 != 0) contour.reverse();  // mostly wound as holes
      list.push_back(contour);
    }
    // The outline then comes last, so the result must not depend on the outer contour being listed
    // before its holes.
    if (round % 4 == 1) list.reverse();
    ExpectSame(vertices, list, KVector(0, 0, 1), true, true, "round " + std::to_string(round));
  }
}

// Many holes on two rings inside a jagged outline, as in a perforated
// letter: each bridge passes between other holes, and most candidate
// bridges are blocked by the edges that blocked the ones before.
TEST(KTriangulationIdentityTest, ManyHolesGiveThePlainResults) {
  std::mt19937 random(7);
  for (int holes : {8, 13, 20}) {
    std::vector<KVertex> vertices = Star(random, 30 * holes, 0, 0, 36, 40);
    KContourList list{Range(0, static_cast<int>(vertices.size()))};
    for (int h = 0; h < holes; ++h) {
      const int first = static_cast<int>(vertices.size());
      const double angle = 2 * M_PI * h / holes;
      // Even holes go on the ring of radius 26 and odd ones on 14. With 20 holes, neighbours on
      // the inner ring are still about 8.6 apart, more than twice the largest hole radius of 2.5,
      // so no two overlap.
      const double r = h % 2 == 0 ? 26 : 14;
      std::vector<KVertex> hole =
          Star(random, 8 + h % 5, r * std::cos(angle), r * std::sin(angle), 1.5, 2.5);
      vertices.insert(vertices.end(), hole.begin(), hole.end());
      KContour contour = Range(first, static_cast<int>(hole.size()));
      contour.reverse();
      list.push_back(contour);
    }
    ExpectSame(vertices, list, KVector(0, 0, 1), true, true, std::to_string(holes) + " holes");
    // Every hole bridged: one two-sided fan over all points and two per bridge.
    const SearchOutcome plain = RunTriangulation(KTriangulation::Method::Plain, vertices, list,
                                                 KVector(0, 0, 1), true, true);
    // For 8 holes there are 240 outline and 77 hole points. With 16 bridge entries that makes 333
    // corners, 331 faces a side and 662 in all. A hole left without a bridge would lower the
    // count.
    EXPECT_EQ(plain.result, 2 * (static_cast<int>(vertices.size()) + 2 * holes - 2));
  }
}

TEST(KTriangulationSafeAcos, IsTheArcCosineOfTheClampedValueToTheBit) {
  auto expected = [](float v) {
    return static_cast<float>(std::acos(std::clamp(double(v), -1.0, 1.0)));
  };
  // Compares the bits rather than the values, so even a difference in the last place or in the
  // sign of zero fails.
  auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  // Every float from 0.96 up to just past 1: the small angles, which a
  // series gives below 1 - 2^-5.
  int checked = 0;
  // nextafter visits each float in turn. Below 1 they are 2^-24 apart, so the stretch from 0.96
  // holds about 671000 of them, and the count below shows that the loop really walked through.
  for (float v = 0.96f; v <= 1.0000005f; v = std::nextafter(v, 2.0f), ++checked)
    ASSERT_TRUE(same(KTriangulation::SafeAcos(v), expected(v))) << std::hexfloat << v;
  EXPECT_GT(checked, 650000);
  std::mt19937 random(3);
  // Goes past 1 on both sides so that the clamping is tested as well.
  std::uniform_real_distribution<float> any(-1.5f, 1.5f);
  for (int i = 0; i < 100000; ++i) {
    const float v = any(random);
    ASSERT_TRUE(same(KTriangulation::SafeAcos(v), expected(v))) << std::hexfloat << v;
  }
  EXPECT_TRUE(std::isnan(KTriangulation::SafeAcos(std::nanf(""))));
}

// IsPointInContour in its plain form: the angle sum, edge by edge.
bool ReferenceIsPointInContour(const KContour& contour, const std::vector<KVertex>& vertices,
                               int index, const KVector& normal) {
  if (contour.empty() || index < 0 || static_cast<std::size_t>(index) >= vertices.size())
    return false;
  const KPoint& p = vertices[index].Position;
  // The sum is rounded back to float after each edge. On long contours this rounding can decide
  // whether the total falls within the tolerance, so it belongs to the expected result and must
  // not be replaced by a sum in double.
  float sum = 0.0f;
  for (auto it = contour.begin(); it != contour.end(); ++it) {
    auto next = std::next(it) == contour.end() ? contour.begin() : std::next(it);
    const KPoint& pk = vertices[it->index].Position;
    const KPoint& pk1 = vertices[next->index].Position;
    KVector u;
    u.Set(pk, p);
    u.Normalize();
    KVector w;
    w.Set(pk1, p);
    w.Normalize();
    const float angle = static_cast<float>(std::acos(std::clamp(double(u.Dot(w)), -1.0, 1.0)));
    // The plane holds the edge and the direction of the normal, so it stands upright on the
    // contour. The side on which the point lies gives the angle its sign.
    KPlane plane;
    plane.Set(pk, pk1, pk1 + normal);
    sum = static_cast<float>(plane.IsInFront(p) ? double(sum) + angle : double(sum) - angle);
  }
  // Seen from the centre of a square, the four edges add pi / 2 each with the same sign, a full
  // turn of 2 * pi. From outside the angles cancel out to about 0. Either sign counts as inside,
  // so the winding does not matter.
  return std::fabs(6.283185307179586 - sum) < 0.01 ||
         std::fabs(double(sum) + 6.283185307179586) < 0.01;
}

TEST(KTriangulationIdentityTest, IsPointInContourIsTheAngleSum) {
  std::mt19937 random(31);
  int inside = 0;
  int outside = 0;
  for (int round = 0; round < 16; ++round) {
    // The last round is a long contour: five sides of 3 + 4000 / 5 = 803 points, 4015 in all.
    const int n = round == 15 ? 4000 : 3 + round * 23;
    std::vector<KVertex> vertices =
        round % 4 == 3 ? Subdivided(random, 5, 3 + n / 5) : Star(random, n, 0, 0, 4, 9);
    KVector normal(0, 0, round % 2 == 0 ? 1.0f : -1.0f);
    if (round % 5 == 4) {
      // A tilted plane.
      for (KVertex& v : vertices)
        v.Position = KPoint(v.Position.x * 0.6f, v.Position.y, v.Position.x * 0.8f);
      normal = KVector(-0.8f, 0.0f, 0.6f);
    }
    const int count = static_cast<int>(vertices.size());
    // The contour covers the first count vertices. Those appended below are test points and do not
    // belong to it.
    KContour contour = Range(0, count);
    if (round % 3 == 1) contour.push_back(contour.front());  // a repeated vertex
    // The contour's own vertices, the midpoints of its edges and points
    // anywhere around it.
    std::uniform_real_distribution<float> any(-10.0f, 10.0f);
    for (int i = 0; i < count; ++i) {
      // The references a and b may dangle after the first append, since the vector can move its
      // storage. The second append therefore uses x and y alone.
      const KPoint& a = vertices[i].Position;
      const KPoint& b = vertices[(i + 1) % count].Position;
      vertices.emplace_back(KPoint((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2));
      const float x = any(random), y = any(random);
      vertices.emplace_back(round % 5 == 4 ? KPoint(x * 0.6f, y, x * 0.8f) : KPoint(x, y, 0.0f));
    }
    KTriangulation t;
    // The point test takes its plane direction from this member, which has to be set by hand
    // because no triangulation runs first.
    t.normal = normal;
    // About 300 indices a round.
    const int step = std::max(1, static_cast<int>(vertices.size()) / 300);
    // Starts one below the valid range and then steps from 0. With a step of 1 it also reaches the
    // index just past the end. Both must be answered with false instead of being looked up.
    for (int index = -1; index <= static_cast<int>(vertices.size());
         index += index < 0 ? 1 : step) {
      const bool expected = ReferenceIsPointInContour(contour, vertices, index, normal);
      ASSERT_EQ(t.IsPointInContour(contour, vertices, index), expected)
          << "round " << round << " index " << index;
      (expected ? inside : outside) += 1;
    }
  }
  // Guards against a run in which nearly all points fall on one side and the comparison would
  // prove little.
  EXPECT_GT(inside, 400);
  EXPECT_GT(outside, 400);
}

}  // namespace
