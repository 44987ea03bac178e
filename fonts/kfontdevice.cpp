/*
 * Finds a font file through fontconfig, opens it with FreeType and turns glyph outlines into byte
 * records of polygons built from lines and quadratic splines. SelectFont has to succeed before
 * GetGlyphOutline can return anything but Error, since the face it opens is kept in State. For a
 * glyph, each contour goes to AddContour, which walks its points and feeds a RecordWriter, with
 * AddCubic splitting cubic curves on the way. The finished bytes are then copied to the caller or
 * only measured. Listing families and converting code page bytes need no selected font.
 */
#include "fonts/kfontdevice.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <set>

namespace {

// windows-1252 bytes 0x80 to 0x9F; the undefined ones keep their value.
constexpr std::uint16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Largest error of a cubic approximated by quadratic pieces, in 26.6 units
// (a sixteenth of a pixel).
constexpr double kCubicTolerance = 4.0;
// The cap is reached at an error of 4 * 64^3 = 1048576 units, or 16384 pixels; beyond that the
// tolerance is no longer kept.
constexpr int kMaxCubicPieces = 64;

struct Vec {
  double x = 0.0;
  double y = 0.0;
};

Vec Mid(const Vec& a, const Vec& b) { return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5}; }

// 26.6 pixels to 16.16 pixels.
std::int32_t ToFixed(double v) {
  // A pixel is 64 units in 26.6 and 65536 in 16.16, hence the factor 1024: 96 (a pixel and a half)
  // becomes 98304. The limits are tested before the cast, because converting a double that is out
  // of range is undefined.
  const double f = std::round(v * 1024.0);
  if (f >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (f <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(f);
}

// Collects the polygon and curve records of one glyph.
class RecordWriter {
 public:
  void BeginPolygon(const Vec& start) {
    polygon_ = bytes_.size();
    // The size is not known yet; EndPolygon fills in these four bytes.
    Put32(0);
    Put32(KFontDevice::PolygonType);
    PutPoint(start);
  }
  // Appends a point to a curve record of the given type, starting a new
  // record when the type changes or when asked to.
  void Add(std::uint16_t type, const Vec& p, bool newRecord = false) {
    if (!open_ || type != type_ || newRecord) {
      EndCurve();
      curve_ = bytes_.size();
      Put16(type);
      Put16(0);
      type_ = type;
      count_ = 0;
      open_ = true;
    }
    PutPoint(p);
    ++count_;
    // The count is brought up to date after each point, so a record is complete at any moment and
    // EndCurve only has to clear a flag.
    Patch16(curve_ + 2, count_);
  }
  void EndCurve() { open_ = false; }
  void EndPolygon() {
    EndCurve();
    // The size includes the header of 16 bytes. A triangle has one line record of 4 bytes plus
    // three points of 8, the last being the start again, so it takes 16 + 28 = 44 bytes.
    Patch32(polygon_, static_cast<std::uint32_t>(bytes_.size() - polygon_));
  }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  void Put16(std::uint16_t v) {
    bytes_.push_back(static_cast<std::uint8_t>(v));
    bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  void Put32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void PutPoint(const Vec& p) {
    Put32(static_cast<std::uint32_t>(ToFixed(p.x)));
    Put32(static_cast<std::uint32_t>(ToFixed(p.y)));
  }
  void Patch16(std::size_t at, std::uint16_t v) {
    bytes_[at] = static_cast<std::uint8_t>(v);
    bytes_[at + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  void Patch32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }

  std::vector<std::uint8_t> bytes_;
  // Positions in bytes_ and not pointers, since the vector may move its storage as it grows.
  std::size_t polygon_ = 0;
  std::size_t curve_ = 0;
  std::uint16_t type_ = 0;
  std::uint16_t count_ = 0;
  bool open_ = false;
};

// The cubic p0, c1, c2, p3 as quadratic pieces of equal parameter span, each
// its own record (its implied on-curve points would not be midpoints).
void AddCubic(RecordWriter& out, const Vec& p0, const Vec& c1, const Vec& c2, const Vec& p3) {
  // This difference is zero when the cubic is really a quadratic curve; its length measures how
  // far one quadratic piece would stray.
  const double ex = p3.x - 3.0 * c2.x + 3.0 * c1.x - p0.x;
  const double ey = p3.y - 3.0 * c2.y + 3.0 * c1.y - p0.y;
  const double error = std::sqrt(3.0) / 36.0 * std::sqrt(ex * ex + ey * ey);
  // The error falls with the cube of the number of pieces, hence the cube root: an error of 32
  // gives cbrt(32 / 4) = 2 pieces with an error of 4 each. An error of 0 gives 0, which the clamp
  // raises to 1.
  int pieces = static_cast<int>(std::ceil(std::cbrt(error / kCubicTolerance)));
  pieces = std::clamp(pieces, 1, kMaxCubicPieces);
  auto at = [&](double t) {
    const double u = 1.0 - t;
    const double a = u * u * u, b = 3.0 * u * u * t, c = 3.0 * u * t * t, d = t * t * t;
    return Vec{a * p0.x + b * c1.x + c * c2.x + d * p3.x,
               a * p0.y + b * c1.y + c * c2.y + d * p3.y};
  };
  auto slope = [&](double t) {
    const double u = 1.0 - t;
    const double a = 3.0 * u * u, b = 6.0 * u * t, c = 3.0 * t * t;
    return Vec{a * (c1.x - p0.x) + b * (c2.x - c1.x) + c * (p3.x - c2.x),
               a * (c1.y - p0.y) + b * (c2.y - c1.y) + c * (p3.y - c2.y)};
  };
  Vec start = p0;
  for (int i = 0; i < pieces; ++i) {
    const double t0 = double(i) / pieces;
    const double t1 = double(i + 1) / pieces;
    // The last piece ends on p3 itself and not on a computed value, so that no rounding gap opens
    // before the next segment.
    const Vec end = i + 1 == pieces ? p3 : at(t1);
    const Vec s0 = slope(t0);
    const Vec s1 = slope(t1);
    // The inner control points of a cubic piece lie a third of its parameter span along the slope
    // at each end; q1 and q2 are those points.
    const double h = (t1 - t0) / 3.0;
    const Vec q1{start.x + h * s0.x, start.y + h * s0.y};
    const Vec q2{end.x - h * s1.x, end.y - h * s1.y};
    // The mean of the two control points suggested by the ends, (3 * q1 - start) / 2 and (3 * q2 -
    // end) / 2. With start 0, q1 2, q2 4 and end 6 it is (18 - 6) / 4 = 3.
    const Vec control{(3.0 * (q1.x + q2.x) - (start.x + end.x)) * 0.25,
                      (3.0 * (q1.y + q2.y) - (start.y + end.y)) * 0.25};
    out.Add(KFontDevice::PrimQSpline, control, true);
    out.Add(KFontDevice::PrimQSpline, end);
    start = end;
  }
}

enum class Tag { On, Conic, Cubic };

// Loads the font configuration once; it is released when the process ends.
bool FontConfiguration() {
  // A failure is remembered too: later calls return false without trying FcInit again. FcFini is
  // registered only once FcInit has succeeded.
  static const bool ready = [] {
    if (FcInit() != FcTrue) return false;
    std::atexit(FcFini);
    return true;
  }();
  return ready;
}

struct OutlinePoint {
  Vec p;
  Tag tag;
};

void AddContour(RecordWriter& out, const FT_Outline& outline, int first, int last) {
  const int n = last - first + 1;
  if (n <= 0) return;
  auto point = [&](int i) {
    // The index wraps around the contour, so callers may count on past its last point.
    const FT_Vector& v = outline.points[first + i % n];
    return Vec{double(v.x), double(v.y)};
  };
  auto tag = [&](int i) {
    switch (FT_CURVE_TAG(outline.tags[first + i % n])) {
      case FT_CURVE_TAG_ON:
        return Tag::On;
      case FT_CURVE_TAG_CUBIC:
        return Tag::Cubic;
      default:
        return Tag::Conic;
    }
  };
  // The walk has to begin on the curve, because a control point cannot be the start of a polygon.
  int startIndex = -1;
  for (int i = 0; i < n; ++i) {
    if (tag(i) == Tag::On) {
      startIndex = i;
      break;
    }
  }
  Vec start;
  // The points after the start, in order, closed by the start itself. With four points and the
  // start at index 2 it holds points 3, 0, 1 and 2.
  std::vector<OutlinePoint> sequence;
  if (startIndex < 0) {
    // No point on the curve: start halfway between the last and the first.
    start = Mid(point(n - 1), point(0));
    for (int i = 0; i < n; ++i) sequence.push_back({point(i), tag(i)});
  } else {
    start = point(startIndex);
    for (int i = 1; i < n; ++i) sequence.push_back({point(startIndex + i), tag(startIndex + i)});
  }
  // The polygon ends at its start point.
  sequence.push_back({start, Tag::On});

  out.BeginPolygon(start);
  Vec current = start;
  std::size_t i = 0;
  while (i < sequence.size()) {
    const OutlinePoint& p = sequence[i];
    if (p.tag == Tag::On) {
      out.Add(KFontDevice::PrimLine, p.p);
      current = p.p;
      ++i;
    } else if (p.tag == Tag::Conic) {
      // Each run opens its own record. Within a record, every point but the last is a control
      // point with curve points implied halfway between neighbours, so joining two runs would turn
      // the end of the first into a control point.
      bool first = true;
      while (i < sequence.size() && sequence[i].tag == Tag::Conic) {
        out.Add(KFontDevice::PrimQSpline, sequence[i].p, first);
        first = false;
        ++i;
      }
      // The run ends on a point of the curve (the last point always is one).
      out.Add(KFontDevice::PrimQSpline, sequence[i].p);
      current = sequence[i].p;
      ++i;
    } else if (i + 2 < sequence.size() && sequence[i + 1].tag == Tag::Cubic &&
               sequence[i + 2].tag == Tag::On) {
      // The records do not repeat the point a segment starts from, which is why current is carried
      // along as the first point of the cubic.
      AddCubic(out, current, p.p, sequence[i + 1].p, sequence[i + 2].p);
      current = sequence[i + 2].p;
      i += 3;
    } else {
      // A cubic control point out of place: go straight to it.
      out.Add(KFontDevice::PrimLine, p.p);
      current = p.p;
      ++i;
    }
  }
  out.EndPolygon();
}

}  // namespace

struct KFontDevice::State {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::string file;
  std::string family;

  // Closes the font but keeps the library for the next selection. It may be called when no font is
  // open.
  void Release() {
    if (face != nullptr) FT_Done_Face(face);
    face = nullptr;
    file.clear();
    family.clear();
  }
};

KFontDevice::KFontDevice() : state_(std::make_unique<State>()) {
  // A failed start is kept as a null library, for which SelectFont returns false and the
  // destructor frees nothing.
  if (FT_Init_FreeType(&state_->library) != 0) state_->library = nullptr;
}

KFontDevice::~KFontDevice() {
  // The face goes first: FT_Done_FreeType also destroys the faces of the library, and closing one
  // afterwards would use freed memory.
  state_->Release();
  if (state_->library != nullptr) FT_Done_FreeType(state_->library);
}

bool KFontDevice::SelectFont(const std::string& family, int pointSize, bool bold, bool italic) {
  // Done before any check, so a failed selection leaves no font and empty names instead of the
  // previous font.
  state_->Release();
  if (state_->library == nullptr || pointSize <= 0 || !FontConfiguration()) return false;

  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return false;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // FcFontMatch expects a pattern that has been through both substitutions. It looks for the
  // closest font and not for an exact name, so the family found can differ from the one asked for.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // Held so that running out of memory below (an exception) frees it too.
  const std::unique_ptr<FcPattern, void (*)(FcPattern*)> held(
      FcFontMatch(nullptr, pattern, &result), FcPatternDestroy);
  FcPatternDestroy(pattern);
  FcPattern* const match = held.get();
  if (match == nullptr) return false;

  // Both strings belong to the matched pattern and are copied into the state while held still
  // keeps it alive.
  FcChar8* file = nullptr;
  FcChar8* matchedFamily = nullptr;
  int index = 0;
  bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr;
  if (ok) {
    // A font file can contain several faces; the index says which one to open, the first if none
    // is given.
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) != FcResultMatch)
      matchedFamily = nullptr;
    ok = FT_New_Face(state_->library, reinterpret_cast<const char*>(file), index, &state_->face) ==
         0;
  }
  if (ok) {
    state_->file = reinterpret_cast<const char*>(file);
    state_->family = matchedFamily != nullptr ? reinterpret_cast<const char*>(matchedFamily) : "";
  } else {
    // A null face is the sign for "no font" that Release and GetGlyphOutline test.
    state_->face = nullptr;
  }
  if (!ok) return false;

  // The em height in whole pixels, rounded as the size-to-height conversion
  // of the class library does.
  const long long pixels = (static_cast<long long>(pointSize) * PixelsPerInch + 36) / 72;
  // A font without outlines is still selected, with no size set; GetGlyphOutline returns Error for
  // it.
  if (FT_IS_SCALABLE(state_->face)) {
    if (pixels <= 0 || pixels > 0xFFFF ||
        FT_Set_Pixel_Sizes(state_->face, 0, static_cast<FT_UInt>(pixels)) != 0) {
      state_->Release();
      return false;
    }
  }
  return true;
}

// The reference leads into the state, so its text changes with the next SelectFont and it ends
// with the device.
const std::string& KFontDevice::GetFontFile() const { return state_->file; }

const std::string& KFontDevice::GetFontFamily() const { return state_->family; }

std::int64_t KFontDevice::GetGlyphOutline(unsigned code, GlyphMetrics& metrics, void* buffer,
                                          std::uint32_t bufferSize) {
  FT_Face face = state_->face;
  if (face == nullptr || !FT_IS_SCALABLE(face) || code > 0x10FFFF) return Error;
  // A character the font lacks gives index 0, the font's glyph for missing characters, and so is
  // no error.
  const FT_UInt glyph = FT_Get_Char_Index(face, code);
  // Embedded bitmaps are ruled out because they have no outline, and hinting because it would
  // shift the points to the pixel grid.
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) return Error;

  // The unhinted advance is in 16.16 pixels: 622592 is 9.5 and rounds to 10. It is stored before
  // the buffer is looked at, so a call that only measures delivers the metrics too.
  const double advance = std::round(double(face->glyph->linearHoriAdvance) / 65536.0);
  metrics.CellIncX = static_cast<std::int16_t>(std::clamp(advance, -32768.0, 32767.0));
  metrics.CellIncY = 0;
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return Error;

  const FT_Outline& outline = face->glyph->outline;
  RecordWriter out;
  int first = 0;
  for (int c = 0; c < int(outline.n_contours); ++c) {
    const int last = int(outline.contours[c]);
    // Each entry is the index of a contour's last point. An entry out of order or past the points
    // ends the loop before AddContour could read outside the arrays; the contours already added
    // stay.
    if (last < first || last >= int(outline.n_points)) break;
    AddContour(out, outline, first, last);
    first = last + 1;
  }
  const std::vector<std::uint8_t>& bytes = out.Bytes();
  // A glyph without contours, such as a space, gives 0 with its metrics set.
  if (bytes.empty()) return 0;
  // Without a buffer the call returns the size needed, so a caller can ask first and call again
  // with enough room.
  if (buffer == nullptr || bufferSize == 0) return static_cast<std::int64_t>(bytes.size());
  // A buffer that is too small gets nothing at all, not a part of the records.
  if (bufferSize < bytes.size()) return Error;
  std::memcpy(buffer, bytes.data(), bytes.size());
  return static_cast<std::int64_t>(bytes.size());
}

std::uint32_t KFontDevice::CodePageToUnicode(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
  return byte;
}

std::vector<std::string> KFontDevice::EnumerateFamilies() {
  // The set removes the repeats that come from several styles of one family and leaves the names
  // sorted by their bytes.
  std::set<std::string> families;
  if (!FontConfiguration()) return {};
  // Held so that running out of memory in the loop (an exception) frees
  // them too.
  const std::unique_ptr<FcPattern, void (*)(FcPattern*)> heldPattern(FcPatternCreate(),
                                                                     FcPatternDestroy);
  const std::unique_ptr<FcObjectSet, void (*)(FcObjectSet*)> heldObjects(
      FcObjectSetBuild(FC_FAMILY, FC_CHARSET, nullptr), FcObjectSetDestroy);
  FcPattern* const pattern = heldPattern.get();
  FcObjectSet* const objects = heldObjects.get();
  const std::unique_ptr<FcFontSet, void (*)(FcFontSet*)> heldFonts(
      (pattern != nullptr && objects != nullptr) ? FcFontList(nullptr, pattern, objects) : nullptr,
      FcFontSetDestroy);
  FcFontSet* const fonts = heldFonts.get();
  if (fonts != nullptr) {
    for (int i = 0; i < fonts->nfont; ++i) {
      FcChar8* family = nullptr;
      FcCharSet* charset = nullptr;
      if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch ||
          family == nullptr)
        continue;
      // Western text needs at least the Latin letters.
      if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch ||
          !FcCharSetHasChar(charset, 'A') || !FcCharSetHasChar(charset, 'z')) {
        continue;
      }
      // The set keeps its own copy of the name, since the original is freed together with the font
      // list.
      families.insert(reinterpret_cast<const char*>(family));
    }
  }
  return std::vector<std::string>(families.begin(), families.end());
}
