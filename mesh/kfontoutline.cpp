/*
 * Turns glyph outlines in the device's binary format into closed contours of points, in tenths of
 * a device unit, and lists font names. GetFontOutline asks the device for the size and then for
 * the bytes, and ReadOutline walks them polygon by polygon, flattening curves on the way. Each
 * contour goes through RemoveSelfCrossings before the next begins. Finished contours are appended
 * to the caller's list and stay there when a later polygon fails.
 */
#include "mesh/kfontoutline.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/klog.h"
#include "core/kmemory.h"
#include "core/kplane.h"
#include "core/kvector.h"
#include "fonts/kfontdevice.h"

namespace {

std::uint16_t Read16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Read32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}

KPoint ReadPoint(const std::uint8_t* p) {
  const float x =
      static_cast<float>(KFontOutline::FixedToOutlineUnits(static_cast<std::int32_t>(Read32(p))));
  const float y = static_cast<float>(
      KFontOutline::FixedToOutlineUnits(static_cast<std::int32_t>(Read32(p + 4))));
  return KPoint(x, y, 0.0f);
}

// Chords of one arc of the given length: none for a segment that is not
// positive, and never more than MaxArcSteps.
int ArcSteps(float chord, float segment) {
  if (!(segment > 0.0f)) return 0;
  const float steps = chord / segment;
  if (!(steps < float(KFontOutline::MaxArcSteps))) return KFontOutline::MaxArcSteps;
  // These are the points between the ends: chord 25 and segment 10 give 2, and so 3 pieces.
  return static_cast<int>(steps);
}

}  // namespace

int KFontOutline::FixedToOutlineUnits(std::int32_t fixed) {
  const auto bits = static_cast<std::uint32_t>(fixed);
  const double fraction = double(bits & 0xFFFFu);
  const double integer = double(static_cast<std::int16_t>(bits >> 16));
  return static_cast<int>(fraction * 10.0 * 0.0000152587890625 + integer * 10.0);
}

// A repeated point would make an edge of no length, which gives RemoveSelfCrossings no usable
// plane. The point already there keeps its own flag.
void KFontOutline::AddOutlinePoint(KFontOutlineContour& contour, const KFontOutlinePoint& p) {
  if (contour.empty() || p.point != contour.back().point) contour.push_back(p);
}

bool KFontOutline::ReadOutline(const std::uint8_t* data, std::size_t size, float segment,
                               KFontOutlineContours& outline) {
  std::size_t offset = 0;
  while (offset < size) {
    const std::size_t remaining = size - offset;
    if (remaining < KFontDevice::PolygonHeaderSize) {
      WriteErrorLog("KFontOutline::ReadOutline corrupt outline");
      return false;
    }
    const std::uint8_t* polygon = data + offset;
    const std::uint32_t cb = Read32(polygon);
    if (Read32(polygon + 4) != KFontDevice::PolygonType) {
      WriteErrorLog("KFontOutline::GetFontOutline unsupported fonts 3");
      return false;
    }
    // cb must cover at least its header, or offset might not advance and the loop would never end;
    // the upper bound keeps the records inside the buffer.
    if (cb < KFontDevice::PolygonHeaderSize || cb > remaining) {
      WriteErrorLog("KFontOutline::ReadOutline corrupt outline");
      return false;
    }
    outline.emplace_back();
    KFontOutlineContour& contour = outline.back();
    const KFontOutlinePoint start(ReadPoint(polygon + 8), 0);
    AddOutlinePoint(contour, start);
    KPoint a = start.point;

    std::size_t at = KFontDevice::PolygonHeaderSize;
    while (at < cb) {
      const std::uint8_t* record = polygon + at;
      const std::uint64_t left = cb - at;
      if (left < KFontDevice::CurveHeaderSize) {
        outline.pop_back();
        WriteErrorLog("KFontOutline::ReadOutline corrupt outline");
        return false;
      }
      const std::uint16_t type = Read16(record);
      const std::uint16_t count = Read16(record + 2);
      const std::uint64_t bytes =
          KFontDevice::CurveHeaderSize + std::uint64_t(KFontDevice::PointSize) * count;
      // A spline needs a control point and an end, so a count of 1 would make the loop below read
      // past the record.
      if (bytes > left || (type == KFontDevice::PrimQSpline && count == 1)) {
        outline.pop_back();
        WriteErrorLog("KFontOutline::ReadOutline corrupt outline");
        return false;
      }
      const std::uint8_t* points = record + KFontDevice::CurveHeaderSize;
      if (type == KFontDevice::PrimLine) {
        for (int i = 0; i < count; ++i) {
          // The flag belongs to the segment leaving a point, so it is set on the previous point
          // once the next record's type is known.
          if (!contour.empty()) contour.back().curve = 0;
          const KFontOutlinePoint p(ReadPoint(points + KFontDevice::PointSize * i), 0);
          AddOutlinePoint(contour, p);
          a = p.point;
        }
      } else if (type == KFontDevice::PrimQSpline) {
        // With three points p0, p1, p2 this makes two arcs: control p0 ending midway between p0
        // and p1, then control p1 ending at p2, after which i is 3.
        int i = 0;
        while (i < count) {
          // b is the control point of this arc, c its end: the last point of
          // the record or the midpoint between two control points.
          const KPoint b = ReadPoint(points + KFontDevice::PointSize * i);
          ++i;
          KPoint c = ReadPoint(points + KFontDevice::PointSize * i);
          if (i == count - 1) {
            ++i;
          } else {
            c = KPoint(static_cast<float>((double(b.x) + c.x) / 2.0),
                       static_cast<float>((double(b.y) + c.y) / 2.0), 0.0f);
          }
          const double dx = double(c.x) - a.x;
          const double dy = double(c.y) - a.y;
          const float chord = static_cast<float>(std::sqrt(float(dx * dx + dy * dy)));
          if (!contour.empty()) contour.back().curve = 1;
          const int steps = ArcSteps(chord, segment);
          for (int j = 1; j <= steps; ++j) {
            // t leaves out 0 and 1, because a is already in the contour and c is added exactly
            // after the loop; 2 steps give 1/3 and 2/3.
            const double t = double(j) / double(steps + 1);
            const double px =
                a.x + t * (2.0 * b.x - 2.0 * a.x) + t * t * (double(a.x) - 2.0 * b.x + c.x);
            const double py =
                a.y + t * (2.0 * b.y - 2.0 * a.y) + t * t * (double(a.y) - 2.0 * b.y + c.y);
            AddOutlinePoint(contour, KFontOutlinePoint(KPoint(float(px), float(py), 0.0f), 1));
          }
          AddOutlinePoint(contour, KFontOutlinePoint(c, 1));
          a = c;
        }
      }
      // Other records (cubic splines) carry no points here.
      at += static_cast<std::size_t>(bytes);
    }
    // A contour closes by itself, so an end equal to the start would be a double point. It goes
    // before RemoveSelfCrossings, which also tests the edge from last to first.
    if (!contour.empty() && contour.back().point == start.point) contour.pop_back();
    RemoveSelfCrossings(contour);
    offset += cb;
  }
  return true;
}

bool KFontOutline::GetFontOutline(KFontDevice& dc, unsigned code, KFontOutlineContours& outline,
                                  float segment, int& advance) {
  if (code == 0) return true;
  KFontDevice::GlyphMetrics metrics;
  const float segment10 = static_cast<float>(double(segment) * 10.0);
  const std::int64_t size = dc.GetGlyphOutline(code, metrics, nullptr, 0);
  // Set before the empty case returns, so a blank such as a space still moves the pen.
  advance = metrics.CellIncX * 10;
  if (size == 0) return true;
  if (size < 0) {
    WriteErrorLog("KFontOutline::GetFontOutline unsupported fonts");
    return false;
  }
  // A size the device cannot be asked for is refused before anything is
  // allocated for it.
  const char* const memoryMessage = "KFontOutline::GetFontOutline Memory error";
  std::vector<std::uint8_t> buffer;
  if (size > 0xFFFFFFFFll) {
    WriteErrorLog("%s", memoryMessage);
    return false;
  }
  if (!AllocateOrLog(memoryMessage, [&] { buffer.resize(static_cast<std::size_t>(size) + 100); }))
    return false;
  const std::int64_t read =
      dc.GetGlyphOutline(code, metrics, buffer.data(), static_cast<std::uint32_t>(size));
  if (read <= 0) {
    WriteErrorLog("KFontOutline::GetFontOutline unsupported fonts 2");
    return false;
  }
  return ReadOutline(buffer.data(), static_cast<std::size_t>(std::min(read, size)), segment10,
                     outline);
}

int KFontOutline::GetCharAdvance(KFontDevice& dc, unsigned code) {
  if (code == 0) return 0;
  KFontDevice::GlyphMetrics metrics;
  dc.GetGlyphOutline(code, metrics, nullptr, 0);
  return metrics.CellIncX * 10;
}

void KFontOutline::RemoveSelfCrossings(KFontOutlineContour& contour) {
  const KVector z(0.0f, 0.0f, 1.0f);
  for (auto k = contour.begin(); k != contour.end() && std::next(k) != contour.end(); ++k) {
    const auto k1 = std::next(k);
    const KPoint& pk = k->point;
    const KPoint& pk1 = k1->point;
    KPlane s;
    s.Set(pk, pk1, pk1 + z);
    const KVector q = s.Normal;
    KPlane d;
    // The planes d and g stand across the edge at its two ends with opposite normals, so a point
    // between them is in front of both or behind both.
    d.Set(pk, pk - z, pk + q);
    KPlane g;
    g.Set(pk1, pk1 - z, pk1 - q);
    auto m = std::next(k1);
    while (m != contour.end()) {
      auto m1 = std::next(m);
      if (m1 == contour.end()) m1 = contour.begin();
      // Edges that share an end with k to k1 meet it without crossing. Ends on different sides of
      // s also mean that Intersect has a single point to find.
      if (m == k || m == k1 || m1 == k || m1 == k1 ||
          s.IsInFront(m->point) == s.IsInFront(m1->point)) {
        ++m;
        continue;
      }
      const KPoint x = s.Intersect(m->point, m1->point);
      if (d.IsInFront(x) != g.IsInFront(x)) {
        ++m;
        continue;
      }
      // Edge m -> m1 crosses edge k -> k1: drop m and test the new edge from
      // the point before it toward m1 next.
      const auto before = std::prev(m);
      // Here m lies beyond k1, so a point before it exists and neither end of the tested edge is
      // erased. Each drop shortens the contour, so the stepping back comes to an end.
      contour.erase(m);
      m = before;
    }
  }
}

int EnumFontNamesProc(const std::string& fullName, std::vector<std::string>* names) {
  if (names == nullptr || (!fullName.empty() && fullName[0] == '@')) return 1;
  names->push_back(fullName);
  return 1;
}

void GetFontNames(KFontDevice& dc, std::vector<std::string>& names) {
  (void)dc;
  for (const std::string& family : KFontDevice::EnumerateFamilies())
    EnumFontNamesProc(family, &names);
  // Sorts everything in names, including entries the caller passed in, by character code;
  // duplicates stay.
  std::sort(names.begin(), names.end());
}
