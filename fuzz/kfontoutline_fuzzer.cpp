// Feeds the glyph outline reader arbitrary polygon and curve records. The
// first byte picks the chord length, the rest are the records.
#include <cstddef>
#include <cstdint>

#include "core/klog.h"
#include "mesh/kfontoutline.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    SetLogFolder("/dev/null/none");
    return true;
  }();
  (void)quiet;
  // Coordinates reach a few hundred thousand outline units; these chord
  // lengths flatten a curve into at most a few dozen chords, so that a large
  // input stays quick to check for crossings.
  if (size < 1 || size > 4096) return 0;
  const float segments[] = {0.0f, -1.0f, 20000.0f, 50000.0f, 200000.0f, 1e9f, -1e30f, 1e30f};
  const float segment = segments[data[0] % 8];
  KFontOutlineContours outline;
  KFontOutline::ReadOutline(data + 1, size - 1, segment, outline);
  for (const KFontOutlineContour& contour : outline) {
    for (const KFontOutlinePoint& p : contour) {
      if (p.curve > 1) __builtin_trap();
    }
  }
  return 0;
}
