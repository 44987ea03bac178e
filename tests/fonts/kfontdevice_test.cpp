/*
 * Checks which font KFontDevice picks and the outline bytes and metrics it gives for a glyph. The
 * tests run on installed fonts and need DejaVu Sans and Cantarell on the machine. A font must be
 * selected before an outline is asked for; Outline then fetches the bytes in two calls, and Walk
 * cuts them into Polygon values through Read32 and Read16. Both helpers report with EXPECT, which
 * does not stop the test, so after a bad record they return what they have so far.
 */
#include "fonts/kfontdevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Builds the value from single bytes, lowest first, so neither the alignment of p nor the byte
// order of the machine matters. The bytes 00 00 01 00 give 65536.
std::uint32_t Read32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}
std::uint16_t Read16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// The start comes from the polygon's header and the end from the last point of its last curve, so
// the two are equal when the polygon is closed. There is one type for each curve record.
struct Polygon {
  std::int32_t startX, startY, endX, endY;
  std::vector<std::uint16_t> types;
};

// Splits an outline into its polygons, failing the test on any record that
// does not fit the layout.
std::vector<Polygon> Walk(const std::vector<std::uint8_t>& bytes) {
  std::vector<Polygon> polygons;
  std::size_t offset = 0;
  while (offset < bytes.size()) {
    EXPECT_GE(bytes.size() - offset, KFontDevice::PolygonHeaderSize);
    const std::uint8_t* p = bytes.data() + offset;
    const std::uint32_t cb = Read32(p);
    EXPECT_EQ(Read32(p + 4), KFontDevice::PolygonType);
    EXPECT_GE(cb, KFontDevice::PolygonHeaderSize);
    EXPECT_LE(cb, bytes.size() - offset);
    // The checks above only record a failure. Without this return a cb of 0 would loop forever,
    // and one that is too large would lead past the buffer.
    if (cb < KFontDevice::PolygonHeaderSize || cb > bytes.size() - offset) return polygons;
    // Coordinates may be negative, so the unsigned values are cast to signed ones. The end stays
    // at 0, 0 until a curve has been read.
    Polygon polygon{static_cast<std::int32_t>(Read32(p + 8)),
                    static_cast<std::int32_t>(Read32(p + 12)),
                    0,
                    0,
                    {}};
    // Offsets of curves count from the start of the polygon, and cb includes the header, so a
    // well-formed polygon ends with at equal to cb.
    std::size_t at = KFontDevice::PolygonHeaderSize;
    while (at < cb) {
      const std::uint16_t type = Read16(p + at);
      const std::uint16_t count = Read16(p + at + 2);
      // A quadratic spline needs at least a control point and an end point, a line just its end
      // point.
      EXPECT_GE(count, type == KFontDevice::PrimQSpline ? 2 : 1);
      const std::size_t size = KFontDevice::CurveHeaderSize + KFontDevice::PointSize * count;
      EXPECT_LE(at + size, cb);
      // A curve without points has no last point to read below.
      if (at + size > cb || count == 0) return polygons;
      const std::uint8_t* last = p + at + size - KFontDevice::PointSize;
      // Each curve overwrites the end of the one before it, so the last one decides.
      polygon.endX = static_cast<std::int32_t>(Read32(last));
      polygon.endY = static_cast<std::int32_t>(Read32(last + 4));
      polygon.types.push_back(type);
      at += size;
    }
    polygons.push_back(polygon);
    offset += cb;
  }
  return polygons;
}

// The first call has no buffer and asks for the size; the second fills the buffer and must report
// that same size. A glyph without an outline fails the test here, so the space character is not
// fetched this way.
std::vector<std::uint8_t> Outline(KFontDevice& device, unsigned code,
                                  KFontDevice::GlyphMetrics& metrics) {
  const std::int64_t size = device.GetGlyphOutline(code, metrics, nullptr, 0);
  EXPECT_GT(size, 0);
  if (size <= 0) return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  EXPECT_EQ(device.GetGlyphOutline(code, metrics, bytes.data(), static_cast<std::uint32_t>(size)),
            size);
  return bytes;
}

TEST(KFontDeviceTest, WesternCodePageMapsToUnicode) {
  // Code page 1252 differs from Latin-1 between 0x80 and 0x9F, as with the euro sign at 0x80. 0x81
  // has no character there and must come back unchanged.
  const std::pair<int, std::uint32_t> cases[] = {{'A', 'A'},     {0, 0},       {233, 0xE9},
                                                 {0x80, 0x20AC}, {0x81, 0x81}, {0x8A, 0x160},
                                                 {0x9F, 0x178},  {0xA0, 0xA0}, {255, 0xFF}};
  for (const auto& [byte, unicode] : cases) {
    EXPECT_EQ(KFontDevice::CodePageToUnicode(static_cast<unsigned char>(byte)), unicode) << byte;
  }
}

TEST(KFontDeviceTest, NoFontGivesNoOutline) {
  KFontDevice device;
  KFontDevice::GlyphMetrics metrics;
  EXPECT_EQ(device.GetGlyphOutline('A', metrics, nullptr, 0), KFontDevice::Error);
  // A size of 0 is refused, and the refusal leaves the device without a font.
  EXPECT_FALSE(device.SelectFont("DejaVu Sans", 0));
  EXPECT_EQ(device.GetGlyphOutline('A', metrics, nullptr, 0), KFontDevice::Error);
}

TEST(KFontDeviceTest, TrueTypeLetterGivesClosedPolygons) {
  KFontDevice device;
  ASSERT_TRUE(device.SelectFont("DejaVu Sans", 100));
  EXPECT_EQ(device.GetFontFamily(), "DejaVu Sans");
  KFontDevice::GlyphMetrics metrics;
  const std::vector<std::uint8_t> bytes = Outline(device, 'O', metrics);
  const std::vector<Polygon> polygons = Walk(bytes);
  // The letter O has an outer and an inner contour.
  ASSERT_EQ(polygons.size(), 2u);
  for (const Polygon& p : polygons) {
    EXPECT_EQ(p.endX, p.startX);
    EXPECT_EQ(p.endY, p.startY);
    EXPECT_NE(std::find(p.types.begin(), p.types.end(), KFontDevice::PrimQSpline), p.types.end());
  }
  // 100 points at 96 pixels an inch: an em of 133 pixels; the letter O of
  // this font is about 0.8 em wide.
  EXPECT_GT(metrics.CellIncX, 80);
  EXPECT_LT(metrics.CellIncX, 133);
  // Outline coordinates are in 1/65536 of a pixel, so the upper bound is one em of 133 pixels.
  EXPECT_GT(polygons[0].startY, 0);
  EXPECT_LT(polygons[0].startY, 133 * 65536);

  // A buffer that is too small gets nothing.
  std::vector<std::uint8_t> small(bytes.size() - 1);
  EXPECT_EQ(
      device.GetGlyphOutline('O', metrics, small.data(), static_cast<std::uint32_t>(small.size())),
      KFontDevice::Error);
}

TEST(KFontDeviceTest, SpaceHasAdvanceButNoOutline) {
  KFontDevice device;
  ASSERT_TRUE(device.SelectFont("DejaVu Sans", 100));
  KFontDevice::GlyphMetrics metrics;
  // 0 means that the glyph has nothing to draw, which is not an error; the metrics are filled in
  // all the same.
  EXPECT_EQ(device.GetGlyphOutline(' ', metrics, nullptr, 0), 0);
  EXPECT_GT(metrics.CellIncX, 20);
  // The last Unicode code point is 0x10FFFF, so this is the first number past the range.
  EXPECT_EQ(device.GetGlyphOutline(0x110000, metrics, nullptr, 0), KFontDevice::Error);
}

TEST(KFontDeviceTest, CharactersAreUnicodeCodePoints) {
  KFontDevice device;
  ASSERT_TRUE(device.SelectFont("DejaVu Sans", 100));
  KFontDevice::GlyphMetrics metrics;
  // The Polish L with stroke and the Cyrillic Zhe have outlines of their
  // own, unlike the box the font draws for a character it lacks.
  std::vector<std::uint8_t> missing(static_cast<std::size_t>(
      std::max<std::int64_t>(0, device.GetGlyphOutline(0x10FFFD, metrics, nullptr, 0))));
  // If the size above came out as 0, missing is empty and the comparison below asks no more than
  // the check for empty bytes.
  device.GetGlyphOutline(0x10FFFD, metrics, missing.data(),
                         static_cast<std::uint32_t>(missing.size()));
  for (const unsigned code : {0x141u, 0x416u, 0x17Au, 0xFCu}) {
    const std::vector<std::uint8_t> bytes = Outline(device, code, metrics);
    EXPECT_FALSE(bytes.empty()) << code;
    EXPECT_NE(bytes, missing) << code;
  }
}

TEST(KFontDeviceTest, CubicFontComesAsQuadraticSplines) {
  KFontDevice device;
  ASSERT_TRUE(device.SelectFont("Cantarell", 100));
  // The test means something only with the OpenType file, whose curves are cubic.
  ASSERT_NE(device.GetFontFile().find(".otf"), std::string::npos);
  KFontDevice::GlyphMetrics metrics;
  const std::vector<Polygon> polygons = Walk(Outline(device, 'O', metrics));
  ASSERT_EQ(polygons.size(), 2u);
  for (const Polygon& p : polygons) {
    EXPECT_EQ(p.endX, p.startX);
    EXPECT_EQ(p.endY, p.startY);
    for (std::uint16_t type : p.types)
      EXPECT_TRUE(type == KFontDevice::PrimLine || type == KFontDevice::PrimQSpline);
  }
}

TEST(KFontDeviceTest, StylesPickTheirFaces) {
  const struct {
    bool bold, italic;
    const char* file;
  } cases[] = {{false, false, "DejaVuSans.ttf"}, {true, false, "DejaVuSans-Bold.ttf"}};
  for (const auto& c : cases) {
    KFontDevice device;
    ASSERT_TRUE(device.SelectFont("DejaVu Sans", 12, c.bold, c.italic));
    const std::string& file = device.GetFontFile();
    // Only the file name is compared, since the directory depends on the system. Without a slash,
    // rfind gives npos, npos + 1 wraps to 0 and the whole string is compared.
    EXPECT_EQ(file.substr(file.rfind('/') + 1), c.file);
  }
}

TEST(KFontDeviceTest, UnknownFamilyIsReplaced) {
  KFontDevice device;
  ASSERT_TRUE(device.SelectFont("No Such Family Anywhere", 20));
  // The selection succeeds with a substitute, which must be a real font: it has a file and draws
  // an A.
  EXPECT_FALSE(device.GetFontFile().empty());
  KFontDevice::GlyphMetrics metrics;
  EXPECT_GT(device.GetGlyphOutline('A', metrics, nullptr, 0), 0);
}

TEST(KFontDeviceTest, FamiliesListTheInstalledFonts) {
  const std::vector<std::string> families = KFontDevice::EnumerateFamilies();
  EXPECT_NE(std::find(families.begin(), families.end(), "DejaVu Sans"), families.end());
  EXPECT_NE(std::find(families.begin(), families.end(), "Cantarell"), families.end());
  // A set drops duplicates, so equal sizes mean that a family with several faces, such as regular
  // and bold, is listed once.
  EXPECT_EQ(std::set<std::string>(families.begin(), families.end()).size(), families.size());
}

}  // namespace
