/*
 * Stateless rules for the tiled pages: which button shows a stored value, when line controls are
 * usable, and how a random number becomes a new value.
 */
#include "ui/pages/ktilingrules.h"

KTilingRules::LogicalSumRadio KTilingRules::RadioOfLogicalSum(int logicalSum) {
  if (logicalSum == 0) return RadioOr;
  if (logicalSum == 2) return RadioXor;
  return RadioAnd;
}

bool KTilingRules::LineControlsEnabled(bool surfaceLines, bool tiling) {
  return surfaceLines && !tiling;
}

bool KTilingRules::BoxLineModesEnabled(int segments, bool tiling, bool surfaceLines) {
  return segments != 1 && LineControlsEnabled(surfaceLines, tiling);
}

bool KTilingRules::EmptyPoleEnabled(bool surfaceLines, bool tiling, bool verticalLines) {
  return verticalLines && LineControlsEnabled(surfaceLines, tiling);
}

int KTilingRules::BoxLineModeRadio(int linesMode) {
  if (linesMode == 0 || linesMode == 1) return linesMode;
  return 2;
}

// The change runs from -percent to percent - 1 hundredths of the value, so zero stays zero. With
// value 10, r 75 and percent 50, k is 25 and the result 12.5.
float KTilingRules::ScaleDraw(float value, unsigned r, int percent) {
  if (percent <= 0) return value;
  const long long span = 2LL * percent;
  const long long k = static_cast<long long>(r % span) - percent;
  const double v = value;
  return static_cast<float>(v + static_cast<double>(k) * v * 0.01);
}

// Moves by -range to range - 1: value 20, r 7 and range 5 give 22. The sum is made in long long so
// that it cannot overflow before the limits below.
int KTilingRules::StepDraw(int value, unsigned r, int range) {
  if (range <= 0) return value;
  const long long span = 2LL * range;
  const long long moved = static_cast<long long>(value) + static_cast<long long>(r % span) - range;
  // The counts the pages hold stay far inside int; a stored extreme is
  // kept from wrapping.
  if (moved < -2147483647LL) return -2147483647;
  if (moved > 2147483647LL) return 2147483647;
  return static_cast<int>(moved);
}

int KTilingRules::ChoiceDraw(unsigned r) { return static_cast<int>(r % 3u); }
