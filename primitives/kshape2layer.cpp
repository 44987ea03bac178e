#include "primitives/kshape2layer.h"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <ostream>

#include "core/klog.h"
#include "core/kstreamutils.h"
#include "primitives/kshape2.h"
#include "primitives/kshape2streambounds.h"

namespace {

// Bytes of one stored point: x and y.
constexpr std::int64_t kPointBytes = 8;

// The points reserved at once when the stream cannot tell its length: the
// sequence then grows only with the points that arrive.
constexpr std::int64_t kUnboundedReserve = 4096;

}  // namespace

void KShape2Layer::Notify(KObject* sender, int flags) {
  if (Owner != nullptr && sender != Owner) Owner->Notify(this, flags);
}

bool KShape2Layer::SaveData(std::ostream& out, int& size) const {
  if (!KStreamUtils::Save(out, size, static_cast<int>(Points.size()),
                          "KShape2Layer Error during saving file (1)"))
    return false;
  for (const KShape2Point& point : Points) {
    if (!KStreamUtils::Save(out, size, static_cast<unsigned>(point.Position.x),
                            "KShape2Layer Error during saving file (2)"))
      return false;
    if (!KStreamUtils::Save(out, size, static_cast<unsigned>(point.Position.y),
                            "KShape2Layer Error during saving file (3)"))
      return false;
  }
  return true;
}

bool KShape2Layer::LoadData(std::istream& in, int& count, int size) {
  const char* const countMessage = "KShape2Layer Error during loading file (1)";
  int stored = 0;
  if (!KShape2StreamBounds::Holds(in, count, size, 4, countMessage) ||
      !KStreamUtils::Load(in, count, stored, countMessage))
    return false;
  if (stored < 0 || stored * kPointBytes > KShape2StreamBounds::Left(in, count, size)) {
    WriteErrorLog("%s", countMessage);
    return false;
  }
  std::vector<KShape2Point> points(static_cast<std::size_t>(stored));
  for (KShape2Point& point : points) {
    unsigned x = 0;
    unsigned y = 0;
    if (!KStreamUtils::Load(in, count, x, "KShape2Layer Error during loading file (2)") ||
        !KStreamUtils::Load(in, count, y, "KShape2Layer Error during loading file (3)"))
      return false;
    point.Position = KPoint2(static_cast<int>(x), static_cast<int>(y));
  }
  Points = std::move(points);
  return true;
}

bool KShape2Layer::Load(std::istream& in) {
  const char* const countMessage = "KShape2Layer::Load Error during loading file (1)";
  std::int32_t stored = 0;
  if (!KShape2StreamBounds::ReadInt32(in, stored)) {
    WriteErrorLog("%s", countMessage);
    return false;
  }
  const std::int64_t left = KShape2StreamBounds::StreamLeft(in);
  if (stored < 0 || (left >= 0 && stored * kPointBytes > left)) {
    WriteErrorLog("%s", countMessage);
    return false;
  }
  std::vector<KShape2Point> points;
  points.reserve(static_cast<std::size_t>(left >= 0 ? stored : std::min<std::int64_t>(stored, kUnboundedReserve)));
  for (std::int32_t i = 0; i < stored; ++i) {
    std::int32_t x = 0;
    std::int32_t y = 0;
    if (!KShape2StreamBounds::ReadInt32(in, x) || !KShape2StreamBounds::ReadInt32(in, y)) {
      WriteErrorLog("KShape2Layer::Load Error during loading file (2)");
      return false;
    }
    KShape2Point point;
    point.Position = KPoint2(x, y);
    points.push_back(point);
  }
  Points = std::move(points);
  return true;
}
