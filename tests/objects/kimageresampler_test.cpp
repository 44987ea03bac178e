#include "objects/kimageresampler.h"

#include <gtest/gtest.h>
#include <stb/stb_image_resize.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "objects/kimage.h"

namespace resamplertest {

using Bytes = std::vector<unsigned char>;

// The pictures the resampler is held to: noise (every weight shows), soft
// gradients with waves (the negative lobes overshoot at the steep parts),
// and for four channels opacity in hard-edged blocks with fully
// transparent ones among them (the weighting by opacity and the division
// at the end).
Bytes TestPicture(unsigned width, unsigned height, unsigned channels, int kind, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  Bytes pixels(static_cast<std::size_t>(width) * height * channels);
  for (unsigned j = 0; j < height; ++j)
    for (unsigned i = 0; i < width; ++i) {
      unsigned char* p = pixels.data() + (static_cast<std::size_t>(j) * width + i) * channels;
      for (unsigned c = 0; c < channels; ++c) {
        if (kind == 0) {
          p[c] = static_cast<unsigned char>(byte(random));
        } else {
          const double wave = std::sin(i * 0.37 + c) * std::cos(j * 0.23) * 90;
          p[c] = static_cast<unsigned char>(
              std::clamp(static_cast<int>(128 + wave + (i * 31 + j * 17 + c * 50) % 40), 0, 255));
        }
      }
      if (channels == 4) {
        const unsigned block = (i / 5 + j / 3) % 4;
        p[3] = block == 0 ? 0 : block == 1 ? 255 : static_cast<unsigned char>(byte(random));
      }
    }
  return pixels;
}

Bytes ReferenceResampled(const Bytes& in, unsigned width, unsigned height, unsigned channels,
                         unsigned newWidth, unsigned newHeight) {
  Bytes out(static_cast<std::size_t>(newWidth) * newHeight * channels);
  const int alpha = channels == 4 ? 3 : STBIR_ALPHA_CHANNEL_NONE;
  EXPECT_TRUE(stbir_resize_uint8_generic(
      in.data(), static_cast<int>(width), static_cast<int>(height), 0, out.data(),
      static_cast<int>(newWidth), static_cast<int>(newHeight), 0, static_cast<int>(channels), alpha,
      0, STBIR_EDGE_CLAMP, STBIR_FILTER_DEFAULT, STBIR_COLORSPACE_LINEAR, nullptr));
  return out;
}

// Every pair of sides a texture or a preview is brought to, and the
// corners of the filters: each side growing, shrinking or keeping its
// length (which still filters), by small and by extreme factors, pictures
// of one pixel or one row, and sides of prime lengths.
TEST(KImageResampler, GivesTheBytesOfTheReferenceResamplerForEverySideAndKind) {
  struct Case {
    unsigned width, height, newWidth, newHeight;
  };
  const Case cases[] = {
      {640, 480, 512, 512}, {300, 300, 256, 256},  {150, 151, 128, 128}, {379, 379, 256, 256},
      {248, 104, 256, 128}, {800, 416, 1024, 512}, {512, 256, 512, 512}, {288, 256, 256, 256},
      {256, 256, 100, 100}, {97, 61, 31, 127},     {17, 9, 3, 5},        {17, 9, 64, 2},
      {17, 9, 1, 1},        {1, 1, 8, 8},          {1, 7, 5, 1},         {2000, 3, 7, 3},
      {5, 5, 2048, 3},      {3, 1000, 3, 9},       {33, 33, 32, 34},     {4, 4, 4, 4},
  };
  unsigned seed = 1;
  for (const Case& c : cases)
    for (unsigned channels : {3u, 4u})
      for (int kind : {0, 1}) {
        const Bytes in = TestPicture(c.width, c.height, channels, kind, seed++);
        Bytes out(static_cast<std::size_t>(c.newWidth) * c.newHeight * channels, 0xAB);
        ASSERT_TRUE(KImageResampler::Resample(in.data(), c.width, c.height, channels, out.data(),
                                              c.newWidth, c.newHeight));
        const Bytes expected =
            ReferenceResampled(in, c.width, c.height, channels, c.newWidth, c.newHeight);
        std::size_t differing = 0;
        for (std::size_t i = 0; i < out.size(); ++i) differing += out[i] != expected[i];
        EXPECT_EQ(differing, 0u) << c.width << "x" << c.height << " to " << c.newWidth << "x"
                                 << c.newHeight << ", " << channels << " channels, kind " << kind;
      }
}

TEST(KImageResampler, RefusesWhatItCannotResampleAndLeavesTheOutputAlone) {
  const Bytes in(4 * 4 * 4, 77);
  Bytes out(64, 9);
  for (auto [width, height, channels, newWidth, newHeight] :
       {std::tuple{0u, 4u, 3u, 2u, 2u}, std::tuple{4u, 0u, 3u, 2u, 2u},
        std::tuple{4u, 4u, 3u, 0u, 2u}, std::tuple{4u, 4u, 3u, 2u, 0u},
        std::tuple{4u, 4u, 2u, 2u, 2u}, std::tuple{4u, 4u, 1u, 2u, 2u}}) {
    EXPECT_FALSE(KImageResampler::Resample(in.data(), width, height, channels, out.data(), newWidth,
                                           newHeight));
    EXPECT_EQ(out, Bytes(64, 9));
  }
}

// The weights of each new pixel add up to about one, and a side that keeps
// its length still filters (the shrinking filter at a factor of one).
TEST(KImageResampler, EachNewPixelsWeightsAddUpToOne) {
  for (auto [from, to] : {std::pair{640u, 512u}, std::pair{248u, 256u}, std::pair{7u, 7u},
                          std::pair{1u, 9u}, std::pair{2000u, 7u}}) {
    const KImageResampler::Taps taps = KImageResampler::SideTaps(from, to);
    ASSERT_EQ(taps.First.size(), to + 1u);
    // Beyond the picture by the filter's reach at most: two new pixels.
    const int reach = 2 * static_cast<int>(std::max(from / to, 1u)) + 2;
    for (unsigned k = 0; k < to; ++k) {
      double total = 0;
      for (std::size_t t = taps.First[k]; t < taps.First[k + 1]; ++t) {
        ASSERT_GE(taps.Source[t], -reach);
        ASSERT_LT(taps.Source[t], static_cast<int>(from) + reach);
        total += taps.Weight[t];
      }
      EXPECT_NEAR(total, 1.0, 1e-5) << from << " to " << to << " pixel " << k;
    }
    if (from == to) EXPECT_GT(taps.First[1] - taps.First[0], 1u);
  }
}

}  // namespace resamplertest
