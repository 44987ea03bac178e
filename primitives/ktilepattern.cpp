#include "primitives/ktilepattern.h"

KTilePattern::KTilePattern(int filledAxis1, int filledAxis2, int emptyAxis1, int emptyAxis2,
                           int offsetAxis1, int offsetAxis2, int logicalSum)
    : filled1_(ClampFilled(filledAxis1)),
      filled2_(ClampFilled(filledAxis2)),
      empty1_(ClampEmpty(emptyAxis1)),
      empty2_(ClampEmpty(emptyAxis2)),
      offset1_(ClampOffset(offsetAxis1)),
      offset2_(ClampOffset(offsetAxis2)),
      logicalSum_(logicalSum) {}

bool KTilePattern::Combine(bool a, bool b) const {
  switch (logicalSum_) {
    case 0:
      return a || b;
    case 1:
      return a && b;
    default:
      return a == b;
  }
}

bool KTilePattern::IsCellBuilt(int i, int j) const {
  const bool a = (static_cast<int64_t>(i) + offset1_) % (filled1_ + empty1_) < filled1_;
  const bool b = (static_cast<int64_t>(j) + offset2_) % (filled2_ + empty2_) < filled2_;
  return Combine(a, b);
}

bool KTilePattern::IsHalfCellBuilt(int i, int f, int segments) const {
  const int64_t twice = 2 * static_cast<int64_t>(segments);
  const int64_t d = static_cast<int64_t>(i) - f + offset1_ + twice;
  const int64_t s = static_cast<int64_t>(i) + f + offset2_ + twice + 1;
  const bool a = d % (filled1_ + empty1_) <= filled1_;
  const bool b = s % (filled2_ + empty2_) <= filled2_;
  return Combine(a, b);
}
