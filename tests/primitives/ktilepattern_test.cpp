#include "primitives/ktilepattern.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// The cells of a rows x cols window as text, one row of axis-1 index i per
// line, '#' for a built cell.
std::string Picture(const KTilePattern& pattern, int rows, int cols) {
  std::string text;
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) text += pattern.IsCellBuilt(i, j) ? '#' : '.';
    text += '\n';
  }
  return text;
}

TEST(KTilePattern, PatternsByLogicalSum) {
  struct Case {
    int filled1, filled2, empty1, empty2, offset1, offset2, sum;
    const char* picture;
  };
  const Case cases[] = {
      // The defaults of the plane: a checkerboard in which cell (0, 0) is built.
      {1, 1, 1, 1, 0, 0, 2, "#.#.\n.#.#\n#.#.\n"},
      // Or: a row or a column of the pattern is enough.
      {1, 1, 1, 1, 0, 0, 0, "####\n#.#.\n####\n"},
      // And: only where both runs are on.
      {1, 1, 1, 1, 0, 0, 1, "#.#.\n....\n#.#.\n"},
      // Runs of two on and one off along axis 1, shifted by one cell.
      {2, 1, 1, 0, 1, 0, 1, "####\n....\n####\n"},
      // The box's default pattern (filled 3 and 1, empty 1 and 2, and).
      {3, 1, 1, 2, 0, 0, 1, "#..#\n#..#\n#..#\n"},
      // Empty 0 on axis 1 with or: every cell.
      {1, 1, 0, 5, 0, 0, 0, "####\n####\n####\n"},
      // An unknown logical sum acts as equality.
      {1, 1, 1, 1, 0, 0, 7, "#.#.\n.#.#\n#.#.\n"},
  };
  for (const Case& c : cases) {
    KTilePattern pattern(c.filled1, c.filled2, c.empty1, c.empty2, c.offset1, c.offset2, c.sum);
    EXPECT_EQ(Picture(pattern, 3, 4), c.picture)
        << "filled " << c.filled1 << "," << c.filled2 << " empty " << c.empty1 << "," << c.empty2
        << " offset " << c.offset1 << "," << c.offset2 << " sum " << c.sum;
  }
}

TEST(KTilePattern, OffsetOfOnePeriodChangesNothing) {
  const KTilePattern plain(2, 3, 3, 1, 0, 0, 2);
  const KTilePattern shifted(2, 3, 3, 1, 5, 4, 2);
  EXPECT_EQ(Picture(plain, 12, 12), Picture(shifted, 12, 12));
}

TEST(KTilePattern, CountsFromADocumentAreBroughtIntoRange) {
  // A period of filled + empty = 0 and negative offsets would divide by zero
  // or take the remainder of a negative number; they act as the setters'
  // clamps would have stored them.
  const KTilePattern loaded(0, -4, -1, -7, -3, INT_MIN, 1);
  const KTilePattern clamped(1, 1, 0, 0, 0, 0, 1);
  EXPECT_EQ(Picture(loaded, 5, 5), Picture(clamped, 5, 5));
  EXPECT_EQ(loaded.GetFilledAxis1(), 1);
  EXPECT_EQ(loaded.GetEmptyAxis2(), 0);
  EXPECT_EQ(loaded.GetOffsetAxis2(), 0);

  // Sums beyond the range of an int stay exact.
  const KTilePattern huge(INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, 1);
  EXPECT_FALSE(huge.IsCellBuilt(0, 0));
  EXPECT_TRUE(huge.IsCellBuilt(INT_MAX, INT_MAX));
  EXPECT_FALSE(huge.IsHalfCellBuilt(199, 0, 100));
}

TEST(KTilePattern, HalfCellsAcceptARemainderEqualToFilled) {
  // With empty 1 on both axes every half cell passes either test.
  const KTilePattern everything(2, 3, 1, 1, 0, 0, 1);
  for (int i = 0; i < 8; ++i)
    for (int f = 0; f < 8; ++f) EXPECT_TRUE(everything.IsHalfCellBuilt(i, f, 4)) << i << "," << f;

  // Filled 1, empty 2: remainders 0 and 1 pass, 2 fails.
  const KTilePattern sparse(1, 1, 2, 2, 0, 0, 1);
  std::string row;
  for (int f = 0; f < 6; ++f) row += sparse.IsHalfCellBuilt(0, f, 3) ? '#' : '.';
  // i = 0: axis 1 takes (6 - f) mod 3, axis 2 (f + 7) mod 3.
  EXPECT_EQ(row, "#.##.#");
}

}  // namespace
