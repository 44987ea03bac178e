#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mesh/kfontoutlinepoint.h"

class KFontDevice;

// Glyph outlines of installed fonts as flat contours: the native outline of
// a character (lines and quadratic splines in 16.16 fixed point) converted to
// outline units, the splines flattened into chords no longer than the given
// segment length, self-crossings removed. Holds no state.
class KFontOutline {
 public:
  // Most chords one spline arc is divided into, whatever the segment length.
  static constexpr int MaxArcSteps = 10000;

  // Appends the contours of the character to outline and sets advance to its
  // width in outline units. True on success and for a character without
  // outline (code 0 leaves advance untouched). segment is the length of the
  // chords that curves are flattened into, in the font's pixels (ten outline
  // units each); a segment of 0 or less (or not a number) joins the points
  // of the curves by single chords.
  static bool GetFontOutline(KFontDevice& dc, unsigned code, KFontOutlineContours& outline,
                             float segment, int& advance);
  // The advance width of a character in outline units; 0 for code 0 and when
  // the font cannot tell.
  static int GetCharAdvance(KFontDevice& dc, unsigned code);
  // 16.16 fixed point to outline units, truncated toward zero.
  static int FixedToOutlineUnits(std::int32_t fixed);
  // Appends p unless it equals the contour's last point.
  static void AddOutlinePoint(KFontOutlineContour& contour, const KFontOutlinePoint& p);
  // Removes the points whose edges cross an earlier edge of the contour.
  static void RemoveSelfCrossings(KFontOutlineContour& contour);
  // Walks native outline records (the layout of KFontDevice) of size bytes
  // and appends their contours, curves flattened into chords of segment
  // outline units. False, with the reason logged, for records of another
  // type or whose sizes do not fit; the contours read before stay.
  static bool ReadOutline(const std::uint8_t* data, std::size_t size, float segment,
                          KFontOutlineContours& outline);
};

// The installed font families, appended to names and then sorted byte-wise.
void GetFontNames(KFontDevice& dc, std::vector<std::string>& names);
// Adds one enumerated family to names unless names is null or the family is
// a vertical variant (full name beginning with '@'). Non-zero: continue.
int EnumFontNamesProc(const std::string& fullName, std::vector<std::string>* names);
