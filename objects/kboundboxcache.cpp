#include "objects/kboundboxcache.h"

#include <cmath>
#include <cstring>

#include "objects/kinstanceresource.h"

namespace {

// Whether the matrix carries x, y and z each alone (nothing but the
// diagonal and the translation), w staying what the translation's corner
// makes it, every element finite.
bool AlongTheAxes(const KMatrix& matrix) {
  const double* e = matrix.e;
  for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 11})
    if (e[i] != 0.0) return false;
  for (int i = 0; i < 16; ++i)
    if (!std::isfinite(e[i])) return false;
  return true;
}

bool FiniteAndNotZero(float v) { return std::isfinite(v) && v != 0.0f; }

}  // namespace

bool KBoundBoxCache::CarryPositionBox(KInstanceResource& resource, std::uint64_t version,
                                      const KMatrix& matrix, KBoundBox& box) {
  if (!AlongTheAxes(matrix)) return false;
  if (positionsVersion_ != version) {
    positionsUsable_ = resource.GetFinitePositionBox(positions_);
    positionsVersion_ = version;
  }
  if (!positionsUsable_) return false;
  // Each carried coordinate is the same rounded steps of its own coordinate
  // alone, so it keeps their order (and turns it where the scale is
  // negative). The other axes add only zeros, of a sign that can show in a
  // zero result: a box with a zero (or an overflow) is left to the mesh.
  const KPoint low = positions_.Min.Transform(matrix);
  const KPoint high = positions_.Max.Transform(matrix);
  const double* e = matrix.e;
  box.Min =
      KPoint(e[0] >= 0 ? low.x : high.x, e[5] >= 0 ? low.y : high.y, e[10] >= 0 ? low.z : high.z);
  box.Max =
      KPoint(e[0] >= 0 ? high.x : low.x, e[5] >= 0 ? high.y : low.y, e[10] >= 0 ? high.z : low.z);
  for (const float v : {box.Min.x, box.Min.y, box.Min.z, box.Max.x, box.Max.y, box.Max.z})
    if (!FiniteAndNotZero(v)) return false;
  return true;
}

KBoundBox KBoundBoxCache::Get(KInstanceResource& resource, const KMatrix& matrix) {
  const std::uint64_t version = resource.GetGeometryVersion();
  for (const Entry& entry : entries_) {
    if (entry.Version == version && version != 0 &&
        std::memcmp(entry.Matrix.e, matrix.e, sizeof matrix.e) == 0)
      return entry.Box;
  }
  ++misses_;
  Entry& entry = entries_[static_cast<std::size_t>(next_)];
  next_ = (next_ + 1) % Size;
  if (version == 0 || !CarryPositionBox(resource, version, matrix, entry.Box)) {
    ++vertexPasses_;
    entry.Box = resource.GetBoundBox(matrix);
  }
  entry.Matrix = matrix;
  entry.Version = version;
  return entry.Box;
}
