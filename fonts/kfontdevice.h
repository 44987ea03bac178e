#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A drawing surface with one selected font: the source of glyph outlines and
// of the list of installed font families.
//
// The outline of a character comes as a sequence of polygon records, each a
// 16-byte header followed by curve records until the header's byte count is
// used up (all fields little-endian):
//
//   polygon header  uint32 cb (bytes of the polygon, header included),
//                   uint32 dwType (PolygonType), fixed x, fixed y (start point)
//   curve record    uint16 wType (PrimLine or PrimQSpline), uint16 cpfx,
//                   cpfx points of fixed x, fixed y
//
// A fixed is a 16.16 value in device pixels (uint16 fraction, then int16
// integer part, which is the same as a little-endian int32), y grows upward.
// A line record holds the ends of its lines; a quadratic spline record holds
// its control points and then its end point, with an on-curve point implied
// halfway between two consecutive control points. Every polygon is closed:
// its last record ends at its start point. Cubic outlines are approximated by
// quadratic splines.
class KFontDevice {
 public:
  static constexpr std::uint32_t PolygonType = 24;
  static constexpr std::uint16_t PrimLine = 1;
  static constexpr std::uint16_t PrimQSpline = 2;
  static constexpr std::uint16_t PrimCSpline = 3;
  static constexpr std::uint32_t PolygonHeaderSize = 16;
  static constexpr std::uint32_t CurveHeaderSize = 4;
  static constexpr std::uint32_t PointSize = 8;
  // Sizes are given in points at this resolution.
  static constexpr int PixelsPerInch = 96;
  // Result of GetGlyphOutline when no outline can be given.
  static constexpr std::int64_t Error = -1;

  struct GlyphMetrics {
    // Distance from this character's origin to the next one's, in pixels.
    std::int16_t CellIncX = 0;
    std::int16_t CellIncY = 0;
  };

  KFontDevice();
  ~KFontDevice();
  KFontDevice(const KFontDevice&) = delete;
  KFontDevice& operator=(const KFontDevice&) = delete;

  // Selects the installed font that best matches the family, at pointSize
  // points (at 96 pixels an inch the em is round(pointSize * 96 / 72) pixels
  // high). A family that is not installed is replaced by the closest one, as
  // the system's font matching decides. False when no usable font file is
  // found; the device then has no font.
  bool SelectFont(const std::string& family, int pointSize, bool bold = false, bool italic = false);
  // The file and family of the selected font (empty without one).
  const std::string& GetFontFile() const;
  const std::string& GetFontFamily() const;

  // The outline of a character given as its Unicode code point (codes
  // above U+10FFFF have no outline; a character the font lacks has the
  // font's outline for missing characters). Without buffer (null
  // or size 0) the result is the number of bytes the outline needs; with a
  // buffer of at least that size the records are written into it and the
  // result is their size. 0 for a character without outline (a space); Error
  // without a selected font, for a font without outlines, for an unknown
  // character code or for a buffer that is too small. The metrics are set
  // whenever the glyph can be loaded.
  std::int64_t GetGlyphOutline(unsigned code, GlyphMetrics& metrics, void* buffer,
                               std::uint32_t bufferSize);

  // The Unicode code point of a byte of the Western code page; the five
  // bytes the code page leaves undefined map to the same value.
  static std::uint32_t CodePageToUnicode(unsigned char byte);

  // The installed families that can show Western text, one entry a family:
  // its name as fonts are selected by (SelectFont), unsorted.
  static std::vector<std::string> EnumerateFamilies();

 private:
  struct State;
  std::unique_ptr<State> state_;
};
