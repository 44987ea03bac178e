#include "primitives/kshape2layer.h"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <ostream>

#include "core/klog.h"
#include "core/krecordreader.h"
#include "core/kstreamutils.h"
#include "primitives/kshape2.h"

namespace {

// Bytes of one stored point: x and y.
constexpr std::int64_t PointBytes = 8;

// The points reserved at once when the stream cannot tell its length: the
// sequence then grows only with the points that arrive.
constexpr std::int64_t UnboundedReserve = 4096;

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

bool KShape2Layer::LoadData(KRecordReader& reader) {
  const char* const countMessage = "KShape2Layer Error during loading file (1)";
  std::int32_t stored = 0;
  if (!reader.Read(stored, countMessage)) return false;
  if (!reader.Holds(stored, PointBytes)) return reader.Fail(countMessage);
  std::vector<KShape2Point> points(static_cast<std::size_t>(stored));
  for (KShape2Point& point : points) {
    // Stored by the unsigned primitive; the bits are the signed position.
    if (!reader.Read(point.Position.x, "KShape2Layer Error during loading file (2)") ||
        !reader.Read(point.Position.y, "KShape2Layer Error during loading file (3)"))
      return false;
  }
  Points = std::move(points);
  return true;
}

bool KShape2Layer::Load(std::istream& in) {
  KRecordReader reader(in, "KShape2Layer::Load");
  std::int32_t stored = 0;
  if (!reader.Read(stored, 1)) return false;
  if (!reader.Holds(stored, PointBytes)) return reader.Fail(1);
  // A stream that cannot tell its length gets the points as they arrive.
  std::vector<KShape2Point> points;
  points.reserve(static_cast<std::size_t>(reader.Available() == KRecordReader::NoBound
                                              ? std::min<std::int64_t>(stored, UnboundedReserve)
                                              : stored));
  for (std::int32_t i = 0; i < stored; ++i) {
    KShape2Point point;
    if (!reader.Read(point.Position.x, 2) || !reader.Read(point.Position.y, 2)) return false;
    points.push_back(point);
  }
  Points = std::move(points);
  return true;
}
