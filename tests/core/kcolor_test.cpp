/*
 * Checks how a colour of float channels is built from a packed integer and turned back into one,
 * and the cycle of default colours.
 */
#include "core/kcolor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(KColorTest, Construction) {
  const KColor black;
  EXPECT_EQ(black.r, 0);
  EXPECT_EQ(black.g, 0);
  EXPECT_EQ(black.b, 0);
  EXPECT_EQ(black.a, 1);
  const KColor c(0.25f, 0.5f, 0.75f);
  EXPECT_EQ(c.a, 1);
  const KColor packed(0x7F123456);  // the top byte is ignored
  EXPECT_FLOAT_EQ(packed.r, 18 / 255.0f);
  EXPECT_FLOAT_EQ(packed.g, 0x34 / 255.0f);
  EXPECT_FLOAT_EQ(packed.b, 0x56 / 255.0f);
  EXPECT_EQ(packed.a, 1);
  // All the bits of -1 are set, so its low three bytes read as white.
  EXPECT_EQ(KColor(-1).ToRGB(), 0xFFFFFF);
}

TEST(KColorTest, ToRGBTruncatesAndClampsEachChannel) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    KColor c;
    int rgb;
  };
  // Channels are scaled by 255 and cut, not rounded: 0.5 gives 127.5 and so 0x7F, 0.999 gives
  // 254.7 and so 0xFE, 0.0039 gives 0.99 and so 0. A NaN channel counts as 0.
  const Case cases[] = {
      {{1, 0.5f, 0}, 0xFF7F00},
      {{0, 0, 0}, 0x000000},
      {{1, 1, 1}, 0xFFFFFF},
      {{0.999f, 0.004f, 0.0039f}, 0xFE0100},
      // Out of range: each channel stays in its own byte.
      {{1.5f, 0, 0}, 0xFF0000},
      {{0, 2, 0}, 0x00FF00},
      {{0, -0.5f, 1}, 0x0000FF},
      {{-1, -1, -1}, 0x000000},
      {{0, 0, 300}, 0x0000FF},
      {{nan, 1, nan}, 0x00FF00},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.c.ToRGB(), c.rgb) << std::hex << c.c.ToRGB() << " for " << c.c.r << "," << c.c.g
                                  << "," << c.c.b;
  // Every packed colour comes back unchanged.
  for (int v : {0x000000, 0x123456, 0xFF7F00, 0x010203, 0xFEFDFC, 0xFFFFFF})
    EXPECT_EQ(KColor(v).ToRGB(), v) << std::hex << v;
}

TEST(KColorTest, DefaultColoursCycleThroughSixAndKeepAlpha) {
  // The cycle is shared by the whole run; start where it shows red.
  KColor c;
  c.a = 0.25f;
  // Wherever earlier calls left the cycle, six steps are enough to meet red.
  for (int i = 0; i < 6; ++i) {
    c.NextDefaultColor();
    if (c.r == 1 && c.g == 0 && c.b == 0) break;
  }
  ASSERT_EQ(c.ToRGB(), 0xFF0000);
  // The sixth entry is red again and the seventh green, which shows the cycle closing and starting
  // over.
  const int expected[] = {0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFF0000, 0x00FF00};
  for (int rgb : expected) {
    c.NextDefaultColor();
    EXPECT_EQ(c.ToRGB(), rgb) << std::hex << rgb;
    EXPECT_EQ(c.a, 0.25f);
  }
}

}  // namespace
