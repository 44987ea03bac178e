#pragma once

#include <cstdint>

// The two-axis on/off pattern that selects the cells of a tiled surface.
//
// Along each axis the pattern repeats with the period filled + empty: the
// first `filled` cells of a period are on, the next `empty` cells are off,
// and the whole pattern is shifted by `offset` cells. The two axis tests
// combine by the logical sum: 0 or, 1 and, 2 equality (both or neither).
//
// The constructor brings the counts into the ranges the setters keep
// (filled at least 1, empty and offset at least 0), so that no period is
// zero and no remainder is taken of a negative number, whatever a loaded
// document held. A logical sum other than 0 or 1 acts as equality.
class KTilePattern {
 public:
  KTilePattern(int filledAxis1, int filledAxis2, int emptyAxis1, int emptyAxis2, int offsetAxis1,
               int offsetAxis2, int logicalSum);

  // The cell with axis-1 index i and axis-2 index j (both 0 or more).
  bool IsCellBuilt(int i, int j) const;

  // The half-cell test of a skew tiling over a grid of `segments` cells a
  // side: half row i and half column f, both in 0 .. 2 * segments - 1. Both
  // axis tests accept a remainder equal to filled.
  bool IsHalfCellBuilt(int i, int f, int segments) const;

  // How the two axis results combine, by the logical sum.
  bool Combine(bool a, bool b) const;

  int GetFilledAxis1() const { return static_cast<int>(filled1_); }
  int GetFilledAxis2() const { return static_cast<int>(filled2_); }
  int GetEmptyAxis1() const { return static_cast<int>(empty1_); }
  int GetEmptyAxis2() const { return static_cast<int>(empty2_); }
  int GetOffsetAxis1() const { return static_cast<int>(offset1_); }
  int GetOffsetAxis2() const { return static_cast<int>(offset2_); }
  int GetLogicalSum() const { return logicalSum_; }

  // The setters' clamps of the tiling counts.
  static int ClampFilled(int value) { return value <= 0 ? 1 : value; }
  static int ClampEmpty(int value) { return value < 0 ? 0 : value; }
  static int ClampOffset(int value) { return value < 0 ? 0 : value; }

 private:
  // Sums are taken in 64 bits: filled + empty and index + offset may exceed
  // the range of an int for values read from a document.
  int64_t filled1_;
  int64_t filled2_;
  int64_t empty1_;
  int64_t empty2_;
  int64_t offset1_;
  int64_t offset2_;
  int logicalSum_;
};
