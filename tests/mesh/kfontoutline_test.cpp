/*
 * Writes native glyph outline records byte by byte, has them read into contours, and compares
 * points, curve flags and log lines. Later tests take their outlines from a font device instead
 * and need DejaVu Sans and Cantarell installed; the last one carries the contours on through the
 * triangulation and checks the filled area. Coordinates go through three scales on the way: pixels
 * in the builder, 16.16 fixed point in the records, and tenths of a pixel in the contours.
 */
#include "mesh/kfontoutline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fonts/kfontdevice.h"
#include "mesh/ktriangulation.h"
#include "support/logcapture.h"

namespace {

// Builds native outline records; coordinates are given in whole pixels
// (one pixel is ten outline units).
class Records {
 public:
  // Begins a polygon with a 16-byte header: byte count, type and start point. The count is zero
  // until Close fills it in, and each Curve call closes again, so the count is right after every
  // link of a chain.
  Records& Polygon(double x, double y, std::uint32_t type = KFontDevice::PolygonType) {
    polygon_ = bytes_.size();
    Put32(0);
    Put32(type);
    Point(x, y);
    Close();
    return *this;
  }
  // Appends a curve record: two bytes of type, two of point count, then eight bytes a point.
  // Polygon must come first; without it Close would write the byte count over this record's own
  // type and point count.
  Records& Curve(std::uint16_t type, const std::vector<std::pair<double, double>>& points) {
    Put16(type);
    Put16(static_cast<std::uint16_t>(points.size()));
    for (const auto& [x, y] : points) Point(x, y);
    Close();
    return *this;
  }
  // Leaves the polygon's byte count alone, so the bytes lie outside the polygon unless the test
  // calls SetSize afterwards.
  Records& Raw(std::vector<std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  // Overwrites the byte count of the current polygon.
  Records& SetSize(std::uint32_t cb) {
    // The count is stored lowest byte first, as Put32 does. A later Curve call would put the true
    // count back, so a false size has to be set last.
    for (int i = 0; i < 4; ++i) bytes_[polygon_ + i] = static_cast<std::uint8_t>(cb >> (8 * i));
    return *this;
  }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  void Close() { SetSize(static_cast<std::uint32_t>(bytes_.size() - polygon_)); }
  void Point(double x, double y) {
    // 1.5 pixels become 0x00018000. The cast goes through int32_t because converting a negative
    // double straight to an unsigned type is undefined.
    Put32(static_cast<std::uint32_t>(static_cast<std::int32_t>(x * 65536.0)));
    Put32(static_cast<std::uint32_t>(static_cast<std::int32_t>(y * 65536.0)));
  }
  void Put16(std::uint16_t v) {
    bytes_.push_back(static_cast<std::uint8_t>(v));
    bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  void Put32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  std::vector<std::uint8_t> bytes_;
  // Where the current polygon's header starts in bytes_. An offset stays valid when the vector
  // grows and moves, which a pointer would not.
  std::size_t polygon_ = 0;
};

// A contour point as it should come out, in tenths of a pixel. The curve flag is 1 where the
// stretch leaving the point belongs to an arc, and 0 where it is a straight line.
struct Expected {
  float x, y;
  int curve;
};

// The size is asserted first because the iterator walks along with the expected list and would run
// past the end of a shorter contour. A failed assertion leaves only this function; the calling
// test goes on.
void ExpectContour(const KFontOutlineContour& contour, const std::vector<Expected>& expected) {
  ASSERT_EQ(contour.size(), expected.size());
  auto it = contour.begin();
  for (std::size_t i = 0; i < expected.size(); ++i, ++it) {
    EXPECT_EQ(it->point.x, expected[i].x) << i;
    EXPECT_EQ(it->point.y, expected[i].y) << i;
    EXPECT_EQ(it->point.z, 0.0f) << i;
    EXPECT_EQ(it->curve, expected[i].curve) << i;
  }
}

bool Read(const Records& records, float segment, KFontOutlineContours& outline) {
  return KFontOutline::ReadOutline(records.Bytes().data(), records.Bytes().size(), segment,
                                   outline);
}

TEST(KFontOutlineTest, FixedPointTruncatesTowardZero) {
  // Pixels are scaled by ten and the rest is cut off toward zero: 0x0A3D is about 0.04 pixels, or
  // 0.4 units, which gives 0 on either side of zero. The largest input is just under 32768 pixels
  // and gives 327679, although ten times the raw value would not fit in 32 bits.
  const std::pair<std::int32_t, int> cases[] = {
      {0x00018000, 15},                              // 1.5
      {static_cast<std::int32_t>(0xFFFE8000), -15},  // -1.5: integer part -2, fraction 0x8000
      {0x00000A3D, 0},                               // 0.04
      {-0x00000A3D, 0},                              // -0.04
      {0x00010000, 10},
      {0x7FFFFFFF, 327679},
  };
  for (const auto& [fixed, units] : cases)
    EXPECT_EQ(KFontOutline::FixedToOutlineUnits(fixed), units) << fixed;
}

TEST(KFontOutlineTest, SquareOfOneLineRecord) {
  Records r;
  // The start point and four line points make five, but the last one returns to the start and is
  // dropped, leaving four.
  r.Polygon(0, 0).Curve(KFontDevice::PrimLine, {{10, 0}, {10, 10}, {0, 10}, {0, 0}});
  KFontOutlineContours outline;
  ASSERT_TRUE(Read(r, 1000.0f, outline));
  ASSERT_EQ(outline.size(), 1u);
  ExpectContour(outline.front(), {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}});
}

TEST(KFontOutlineTest, ArcsLinesAndCurveFlags) {
  // A short arc (no intermediate points), then a line, then a spline of
  // three control points whose arcs meet at the midpoints.
  Records r;
  // The long spline starts at (20, 0), has the controls (30, 10), (30, 20) and (20, 30), and ends
  // at (10, 30). Its arcs meet halfway between neighbouring controls, at (30, 15) and (25, 25),
  // hence 300, 150 and 250, 250 below. The doubled line point (20, 0) comes out once.
  r.Polygon(0, 0)
      .Curve(KFontDevice::PrimQSpline, {{5, 5}, {10, 0}})
      .Curve(KFontDevice::PrimLine, {{20, 0}, {20, 0}})
      .Curve(KFontDevice::PrimQSpline, {{30, 10}, {30, 20}, {20, 30}, {10, 30}})
      .Curve(KFontDevice::PrimLine, {{0, 0}});
  KFontOutlineContours outline;
  // The segment length exceeds every chord here, so no arc gets points in between.
  ASSERT_TRUE(Read(r, 10000.0f, outline));
  ASSERT_EQ(outline.size(), 1u);
  ExpectContour(outline.front(),
                {{0, 0, 1}, {100, 0, 0}, {200, 0, 1}, {300, 150, 1}, {250, 250, 1}, {100, 300, 0}});
}

TEST(KFontOutlineTest, ArcIsFlattenedIntoChords) {
  // Chord 200 units, segment 60: three intermediate points at t = 1/4, 2/4, 3/4.
  Records r;
  r.Polygon(0, 0)
      .Curve(KFontDevice::PrimQSpline, {{10, 20}, {20, 0}})
      .Curve(KFontDevice::PrimLine, {{0, 0}});
  KFontOutlineContours outline;
  ASSERT_TRUE(Read(r, 60.0f, outline));
  ASSERT_EQ(outline.size(), 1u);
  // With the control at (100, 200), t = 1/4 gives x = 0.375 * 100 + 0.0625 * 200 = 50 and y =
  // 0.375 * 200 = 75.
  ExpectContour(outline.front(),
                {{0, 0, 1}, {50, 75, 1}, {100, 100, 1}, {150, 75, 1}, {200, 0, 0}});
}

TEST(KFontOutlineTest, SegmentOfZeroOrLessDrawsChordsOnly) {
  // None of these can divide a chord, so the arc shrinks to its two ends. NaN has its own case
  // because it fails every ordering comparison, and a plain test for zero or less would let it
  // through.
  for (float segment : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
    Records r;
    r.Polygon(0, 0)
        .Curve(KFontDevice::PrimQSpline, {{10, 20}, {20, 0}})
        .Curve(KFontDevice::PrimLine, {{0, 0}});
    KFontOutlineContours outline;
    ASSERT_TRUE(Read(r, segment, outline));
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_EQ(outline.front().size(), 2u) << segment;
  }
}

TEST(KFontOutlineTest, BadRecordsFailAndKeepEarlierContours) {
  struct Case {
    const char* name;
    Records records;
    const char* message;
  };
  // Each case puts this sound polygon in front of the bad data, so exactly one contour must
  // survive the failure.
  auto good = [] {
    Records r;
    r.Polygon(0, 0).Curve(KFontDevice::PrimLine, {{10, 0}, {10, 10}, {0, 0}});
    return r;
  };
  std::vector<Case> cases;
  cases.push_back({"type", good().Polygon(1, 1, 25).Curve(KFontDevice::PrimLine, {{2, 2}}),
                   "KFontOutline::GetFontOutline unsupported fonts 3"});
  // A count of zero would never carry a reader on to the next polygon.
  cases.push_back(
      {"size zero", good().Polygon(1, 1).SetSize(0), "KFontOutline::ReadOutline corrupt outline"});
  // The header alone takes 16 bytes, so 15 cannot hold it.
  cases.push_back({"size short", good().Polygon(1, 1).SetSize(15),
                   "KFontOutline::ReadOutline corrupt outline"});
  cases.push_back({"size past end", good().Polygon(1, 1).SetSize(1000),
                   "KFontOutline::ReadOutline corrupt outline"});
  // The size covers the 16-byte header, the 4 bytes of type and count, and only half of the 8-byte
  // point that the count announces.
  cases.push_back({"count past polygon",
                   good().Polygon(1, 1).Curve(KFontDevice::PrimLine, {{2, 2}}).SetSize(16 + 4 + 4),
                   "KFontOutline::ReadOutline corrupt outline"});
  // A quadratic spline needs at least one control point and an end point.
  cases.push_back({"spline of one point",
                   good().Polygon(1, 1).Curve(KFontDevice::PrimQSpline, {{2, 2}}),
                   "KFontOutline::ReadOutline corrupt outline"});
  // Two bytes follow the header, fewer than the four that a curve's type and count take. The size
  // of 18 takes them into the polygon.
  cases.push_back({"partial record", good().Polygon(1, 1).Raw({1, 0}).SetSize(18),
                   "KFontOutline::ReadOutline corrupt outline"});
  cases.push_back(
      {"trailing bytes", good().Raw({1, 2, 3}), "KFontOutline::ReadOutline corrupt outline"});
  for (Case& c : cases) {
    LogCapture log;
    KFontOutlineContours outline;
    EXPECT_FALSE(Read(c.records, 10.0f, outline)) << c.name;
    EXPECT_EQ(outline.size(), 1u) << c.name;
    EXPECT_EQ(log.Lines(), std::vector<std::string>{c.message}) << c.name;
  }
}

TEST(KFontOutlineTest, CubicRecordsAndEmptyLinesCarryNoPoints) {
  Records r;
  // The cubic record is passed over whole, its end point (3, 3) included, so the next line starts
  // from (0, 0).
  r.Polygon(0, 0)
      .Curve(KFontDevice::PrimCSpline, {{1, 1}, {2, 2}, {3, 3}})
      .Curve(KFontDevice::PrimLine, {})
      .Curve(KFontDevice::PrimLine, {{10, 0}, {0, 10}});
  KFontOutlineContours outline;
  ASSERT_TRUE(Read(r, 10.0f, outline));
  ExpectContour(outline.front(), {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}});
}

TEST(KFontOutlineTest, SelfCrossingPointIsRemoved) {
  // A bow tie: edge 0 -> 1 is crossed by edge 2 -> 3; point 2 goes.
  KFontOutlineContour contour;
  for (auto [x, y] : std::vector<std::pair<float, float>>{{0, 0}, {10, 10}, {10, 0}, {0, 10}}) {
    contour.push_back(KFontOutlinePoint(KPoint(x, y, 0), 0));
  }
  // The edge from (10, 0) to (0, 10) crosses the first edge at (5, 5). Dropping (10, 0) leaves a
  // plain triangle.
  KFontOutline::RemoveSelfCrossings(contour);
  ASSERT_EQ(contour.size(), 3u);
  EXPECT_EQ(std::next(contour.begin(), 2)->point.x, 0.0f);
  EXPECT_EQ(std::next(contour.begin(), 2)->point.y, 10.0f);

  // A simple contour keeps all its points.
  KFontOutlineContour square;
  for (auto [x, y] : std::vector<std::pair<float, float>>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}) {
    square.push_back(KFontOutlinePoint(KPoint(x, y, 0), 0));
  }
  KFontOutline::RemoveSelfCrossings(square);
  EXPECT_EQ(square.size(), 4u);
}

TEST(KFontOutlineTest, GlyphsOfAnInstalledFont) {
  KFontDevice dc;
  ASSERT_TRUE(dc.SelectFont("DejaVu Sans", 100));
  int advance = 77;
  KFontOutlineContours outline;
  // Character 0 succeeds with nothing to draw and leaves the caller's advance at 77, whereas
  // GetCharAdvance answers 0 for it.
  EXPECT_TRUE(KFontOutline::GetFontOutline(dc, 0, outline, 10.0f, advance));
  EXPECT_EQ(advance, 77);
  EXPECT_TRUE(outline.empty());

  EXPECT_TRUE(KFontOutline::GetFontOutline(dc, ' ', outline, 10.0f, advance));
  EXPECT_TRUE(outline.empty());
  EXPECT_GT(advance, 0);
  // Advances are whole pixels given in tenths.
  EXPECT_EQ(advance % 10, 0);
  EXPECT_EQ(KFontOutline::GetCharAdvance(dc, ' '), advance);
  EXPECT_EQ(KFontOutline::GetCharAdvance(dc, 0), 0);

  EXPECT_TRUE(KFontOutline::GetFontOutline(dc, 'O', outline, 10.0f, advance));
  ASSERT_EQ(outline.size(), 2u);
  for (const KFontOutlineContour& c : outline) {
    EXPECT_GT(c.size(), 20u);
    // The closing point is not repeated at the end of a contour.
    EXPECT_FALSE(c.front().point == c.back().point);
  }
  EXPECT_EQ(KFontOutline::GetCharAdvance(dc, 'O'), advance);

  // Byte 233 of the Western code page is e with acute: the two contours of
  // the e and the accent.
  KFontOutlineContours e, eAcute;
  EXPECT_TRUE(KFontOutline::GetFontOutline(dc, 'e', e, 10.0f, advance));
  EXPECT_TRUE(KFontOutline::GetFontOutline(dc, 233, eAcute, 10.0f, advance));
  EXPECT_EQ(e.size(), 2u);
  EXPECT_EQ(eAcute.size(), 3u);
}

TEST(KFontOutlineTest, NoFontIsUnsupported) {
  LogCapture log;
  KFontDevice dc;
  KFontOutlineContours outline;
  int advance = 5;
  EXPECT_FALSE(KFontOutline::GetFontOutline(dc, 'A', outline, 10.0f, advance));
  // Without a selected font the advance is set to zero even though the call fails.
  EXPECT_EQ(advance, 0);
  EXPECT_EQ(log.Lines(),
            std::vector<std::string>{"KFontOutline::GetFontOutline unsupported fonts"});
  EXPECT_EQ(KFontOutline::GetCharAdvance(dc, 'A'), 0);
}

TEST(KFontOutlineTest, FontNamesAreSortedAndSkipVerticalFamilies) {
  KFontDevice dc;
  // The names are added to what the list already holds and sorted together with it.
  std::vector<std::string> names{"zzz"};
  GetFontNames(dc, names);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_NE(std::find(names.begin(), names.end(), "DejaVu Sans"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "zzz"), names.end());

  std::vector<std::string> listed;
  // The callback returns nonzero for the skipped name too, since zero would end an enumeration.
  // Repeated names are kept, and byte order sorts the lower-case one last.
  for (const char* name : {"Arial", "@Vertical", "Arial Black", "arial", "Arial"}) {
    EXPECT_NE(EnumFontNamesProc(name, &listed), 0);
  }
  EXPECT_NE(EnumFontNamesProc("Any", nullptr), 0);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"Arial", "Arial", "Arial Black", "arial"}));
}

}  // namespace

namespace {

// The letters of a quadratic and of a cubic font become filled regions:
// the counter is bridged into the outer contour and the ring is cut into
// faces that keep the letter's area.
TEST(KFontOutlineGlyphTest, LettersTriangulateWithTheirCounters) {
  for (const char* family : {"DejaVu Sans", "Cantarell"}) {
    KFontDevice dc;
    ASSERT_TRUE(dc.SelectFont(family, 100));
    KFontOutlineContours outline;
    int advance = 0;
    ASSERT_TRUE(KFontOutline::GetFontOutline(dc, 'O', outline, 2.0f, advance)) << family;
    ASSERT_EQ(outline.size(), 2u) << family;

    std::vector<KVertex> vertices;
    KContourList contours;
    double area = 0;
    for (const KFontOutlineContour& c : outline) {
      contours.emplace_back();
      for (auto it = c.begin(); it != c.end(); ++it) {
        const KPoint& a = it->point;
        const KPoint& b = std::next(it) == c.end() ? c.front().point : std::next(it)->point;
        // Shoelace formula: the counter winds against the outer contour, so its share is
        // subtracted. The sign of the total depends on the font's winding, hence the fabs below.
        area += (double(a.x) * b.y - double(b.x) * a.y) / 2;
        // The index is taken before the vertex is appended, so it names the vertex added on the
        // next line.
        contours.back().emplace_back(static_cast<int>(vertices.size()), 1, it->curve);
        vertices.emplace_back(KPoint(a.x * 0.001f, a.y * 0.001f, 0.0f));
      }
    }
    // A ring of n corners is cut into n - 2 faces, and the bridge to the counter adds two corners,
    // so the faces equal the original points: 40 outer and 30 inner points make a ring of 72 and
    // 70 faces.
    const std::size_t points = vertices.size();
    KTriangulation t;
    t.TriangulateWithHoles(contours, vertices, KVector(0, 0, 1));
    ASSERT_EQ(contours.size(), 1u) << family;
    std::vector<KFace> faces;
    EXPECT_EQ(t.TriangulateContours(contours, vertices, faces, KVector(0, 0, 1), false, 0),
              int(points))
        << family;
    double sum = 0;
    for (const KFace& f : faces) {
      const KPoint& a = vertices[f.a].Position;
      const KPoint& b = vertices[f.b].Position;
      const KPoint& c = vertices[f.c].Position;
      // Twice the signed area of the face. It must not be negative, as the faces wind
      // counter-clockwise about the +z normal passed in; a face without area is let through.
      const double z =
          (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
      EXPECT_GE(z, 0.0);
      sum += z / 2;
    }
    // The vertices were scaled by 0.001, so areas shrink by 1e-6. The tolerance is a thousandth of
    // the letter's area.
    EXPECT_NEAR(sum, std::fabs(area) * 1e-6, std::fabs(area) * 1e-9) << family;
  }
}

}  // namespace
