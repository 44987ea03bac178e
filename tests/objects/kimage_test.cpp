#include "objects/kimage.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "imagefixtures.h"

namespace {

using namespace imagefixtures;
using Result = KImage::Result;

constexpr KImage::Limits Wide{4096, 4096u * 4096u};

bool SamePixels(const KImage& a, const KImage& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() && a.Channels() == b.Channels() &&
         std::memcmp(a.Pixels(), b.Pixels(), a.Size()) == 0;
}

TEST(KImage, EncodedPicturesDecodeToWhatWasEncoded) {
  // A large picture is deflated in parts on several threads (where there
  // are several), into one stream that libpng reads as well as the quick
  // reader.
  for (const auto& [width, height] : {std::pair{13u, 7u}, std::pair{700u, 400u}}) {
    for (unsigned channels : {3u, 4u}) {
      SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + " x " +
                   std::to_string(channels));
      const KImage picture = Pattern(width, height, channels);
      KImage decoded;
      const Bytes png = picture.EncodePng();
      bool clean = false;
      ASSERT_EQ(KImage::DecodePng(png.data(), png.size(), Wide, decoded, clean), Result::Decoded);
      EXPECT_TRUE(clean);
      EXPECT_TRUE(SamePixels(decoded, picture));
      png_image read{};
      read.version = PNG_IMAGE_VERSION;
      ASSERT_TRUE(png_image_begin_read_from_memory(&read, png.data(), png.size()));
      read.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
      Bytes pixels(PNG_IMAGE_SIZE(read));
      ASSERT_TRUE(png_image_finish_read(&read, nullptr, pixels.data(), 0, nullptr));
      ASSERT_EQ(pixels.size(), picture.Size());
      EXPECT_EQ(std::memcmp(pixels.data(), picture.Pixels(), pixels.size()), 0);
      int dataChunks = 0;
      for (const Bytes& chunk : PngChunks(png))
        dataChunks += std::memcmp(chunk.data() + 4, "IDAT", 4) == 0;
      if (width > 100 && std::thread::hardware_concurrency() > 1) EXPECT_GT(dataChunks, 1);
    }
  }
  // JPEG drops alpha and keeps the colours closely at quality 90.
  const KImage gradient = Gradient(40, 24);
  KImage rgba(40, 24, 4);
  for (std::size_t p = 0; p < 40 * 24; ++p) {
    std::memcpy(rgba.Pixels() + p * 4, gradient.Pixels() + p * 3, 3);
    rgba.Pixels()[p * 4 + 3] = 7;
  }
  for (const KImage* picture : {&gradient, static_cast<const KImage*>(&rgba)}) {
    const Bytes jpeg = picture->EncodeJpeg(90);
    KImage decoded;
    ASSERT_EQ(KImage::DecodeJpeg(jpeg.data(), jpeg.size(), Wide, decoded), Result::Decoded);
    ASSERT_EQ(decoded.Channels(), 3u);
    EXPECT_LT(MeanError(decoded, gradient), 2.0);
  }
  const Bytes progressive = ProgressiveJpeg(gradient);
  KImage decoded;
  ASSERT_EQ(KImage::DecodeJpeg(progressive.data(), progressive.size(), Wide, decoded),
            Result::Decoded);
  EXPECT_LT(MeanError(decoded, gradient), 2.0);
}

TEST(KImage, JpegIsWrittenBaselineWithTheQuantisationOfItsQuality) {
  const Bytes jpeg = Gradient(32, 16).EncodeJpeg(90);
  jpeg_decompress_struct read;
  jpeg_error_mgr readError;
  read.err = jpeg_std_error(&readError);
  jpeg_create_decompress(&read);
  jpeg_mem_src(&read, jpeg.data(), jpeg.size());
  ASSERT_EQ(jpeg_read_header(&read, TRUE), JPEG_HEADER_OK);
  EXPECT_FALSE(read.progressive_mode);
  EXPECT_EQ(read.num_components, 3);

  jpeg_compress_struct reference;
  jpeg_error_mgr referenceError;
  reference.err = jpeg_std_error(&referenceError);
  jpeg_create_compress(&reference);
  reference.in_color_space = JCS_RGB;
  reference.input_components = 3;
  jpeg_set_defaults(&reference);
  jpeg_set_quality(&reference, 90, TRUE);
  for (int t = 0; t < 2; ++t) {
    ASSERT_NE(read.quant_tbl_ptrs[t], nullptr);
    EXPECT_EQ(std::memcmp(read.quant_tbl_ptrs[t]->quantval, reference.quant_tbl_ptrs[t]->quantval,
                          sizeof(UINT16) * DCTSIZE2),
              0)
        << "table " << t;
  }
  jpeg_destroy_compress(&reference);
  jpeg_destroy_decompress(&read);
}

TEST(KImage, EveryKindOfPngBecomesRgbOrRgba) {
  constexpr unsigned W = 5;
  constexpr unsigned H = 3;
  // Sample s of a picture: a value per pixel, the same for each channel of
  // a pixel but the alpha, which is the pixel number * 20.
  auto samples = [](unsigned channels, bool alpha, unsigned top) {
    std::vector<unsigned char> out;
    for (unsigned p = 0; p < W * H; ++p)
      for (unsigned c = 0; c < channels; ++c)
        out.push_back(static_cast<unsigned char>(
            alpha && c == channels - 1 ? p * 20 : (p * 7 + c) % (top + 1)));
    return out;
  };
  const png_color_16 transparentGrey{0, 0, 0, 0, 14};
  const png_color_16 transparentRgb{0, 14, 15, 16, 0};
  struct Case {
    const char* what;
    int type, depth;
    bool interlaced;
    std::vector<unsigned char> samples;
    const png_color_16* transparent;
    std::vector<png_byte> paletteAlpha;
    unsigned channels;
    // The expected RGB(A) of pixel p.
    std::function<std::vector<int>(unsigned p)> expect;
  } cases[] = {
      {"grey 8",
       PNG_COLOR_TYPE_GRAY,
       8,
       false,
       samples(1, false, 255),
       nullptr,
       {},
       3,
       [](unsigned p) {
         int v = p * 7 % 256;
         return std::vector<int>{v, v, v};
       }},
      {"grey 1",
       PNG_COLOR_TYPE_GRAY,
       1,
       false,
       samples(1, false, 1),
       nullptr,
       {},
       3,
       [](unsigned p) {
         int v = p * 7 % 2 * 255;
         return std::vector<int>{v, v, v};
       }},
      {"grey 4 with a transparent value",
       PNG_COLOR_TYPE_GRAY,
       4,
       false,
       samples(1, false, 15),
       &transparentGrey,
       {},
       4,
       [](unsigned p) {
         int v = p * 7 % 16;
         return std::vector<int>{v * 17, v * 17, v * 17, v == 14 ? 0 : 255};
       }},
      {"grey and alpha 16",
       PNG_COLOR_TYPE_GRAY_ALPHA,
       16,
       false,
       samples(2, true, 255),
       nullptr,
       {},
       4,
       [](unsigned p) {
         int v = p * 7 % 256;
         return std::vector<int>{v, v, v, int(p * 20 % 256)};
       }},
      {"palette 4",
       PNG_COLOR_TYPE_PALETTE,
       4,
       false,
       samples(1, false, 15),
       nullptr,
       {},
       3,
       [](unsigned p) {
         int i = p * 7 % 16;
         return std::vector<int>{i * 16, 255 - i * 16, i * 5};
       }},
      {"palette 8 with alpha",
       PNG_COLOR_TYPE_PALETTE,
       8,
       false,
       samples(1, false, 15),
       nullptr,
       {10, 20, 30},
       4,
       [](unsigned p) {
         int i = p * 7 % 16;
         return std::vector<int>{i * 16, 255 - i * 16, i * 5, i < 3 ? 10 * (i + 1) : 255};
       }},
      {"RGB 16 interlaced",
       PNG_COLOR_TYPE_RGB,
       16,
       true,
       samples(3, false, 255),
       nullptr,
       {},
       3,
       [](unsigned p) {
         return std::vector<int>{int(p * 7 % 256), int((p * 7 + 1) % 256), int((p * 7 + 2) % 256)};
       }},
      {"RGB 8 with a transparent colour",
       PNG_COLOR_TYPE_RGB,
       8,
       false,
       samples(3, false, 255),
       &transparentRgb,
       {},
       4,
       [](unsigned p) {
         int v = p * 7 % 256;
         return std::vector<int>{v, (v + 1) % 256, (v + 2) % 256, v == 14 ? 0 : 255};
       }},
      {"RGBA 8 interlaced",
       PNG_COLOR_TYPE_RGB_ALPHA,
       8,
       true,
       samples(4, true, 255),
       nullptr,
       {},
       4,
       [](unsigned p) {
         int v = p * 7 % 256;
         return std::vector<int>{v, v + 1, v + 2, int(p * 20 % 256)};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes png =
        PngOfKind(c.type, c.depth, c.interlaced, W, H, c.samples, c.transparent, c.paletteAlpha);
    KImage image;
    ASSERT_EQ(KImage::DecodePng(png.data(), png.size(), Wide, image), Result::Decoded);
    ASSERT_EQ(image.Width(), W);
    ASSERT_EQ(image.Height(), H);
    ASSERT_EQ(image.Channels(), c.channels);
    for (unsigned p = 0; p < W * H; ++p) {
      std::vector<int> got(image.Pixels() + p * c.channels, image.Pixels() + (p + 1) * c.channels);
      EXPECT_EQ(got, c.expect(p)) << "pixel " << p;
    }
  }
}

// The common 8-bit kinds are read without libpng's stream (see kimage.cpp):
// every row filter, pixels of every neighbourhood (noise between flat runs,
// so that each prediction of the Paeth filter is taken), image data over
// several chunks, the same pixels whichever way, and whole files found
// clean. Where such a file is not plainly whole, libpng decides, as for
// every other file.
TEST(KImage, EightBitPngsDecodeAlikeThroughEveryRowFilter) {
  constexpr unsigned W = 67;
  constexpr unsigned H = 45;
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<unsigned char>(seed >> 16);
  };
  const struct {
    const char* what;
    int type;
    unsigned channels;  // in the file
  } kinds[] = {{"grey", PNG_COLOR_TYPE_GRAY, 1},
               {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 2},
               {"RGB", PNG_COLOR_TYPE_RGB, 3},
               {"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 4}};
  const int filters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG,
                         PNG_FILTER_PAETH};
  bool severalChunks = false;
  for (const auto& kind : kinds) {
    std::vector<unsigned char> samples;
    for (unsigned p = 0; p < W * H; ++p)
      for (unsigned c = 0; c < kind.channels; ++c)
        samples.push_back((p / W) % 3 == 1 ? static_cast<unsigned char>(40 * c + p % 5) : next());
    const unsigned out = kind.channels == 2 || kind.channels == 4 ? 4 : 3;
    for (const int filter : filters) {
      SCOPED_TRACE(std::string(kind.what) + ", filter " + std::to_string(filter));
      const Bytes png = PngOfKind(kind.type, 8, false, W, H, samples, nullptr, {}, filter);
      int dataChunks = 0;
      for (const Bytes& chunk : PngChunks(png))
        dataChunks += std::memcmp(chunk.data() + 4, "IDAT", 4) == 0;
      severalChunks = severalChunks || dataChunks > 1;
      KImage image;
      bool clean = false;
      ASSERT_EQ(KImage::DecodePng(png.data(), png.size(), Wide, image, clean), Result::Decoded);
      EXPECT_TRUE(clean);
      EXPECT_TRUE(KImage::CheckPng(png.data(), png.size(), Wide));
      ASSERT_EQ(image.Channels(), out);
      ASSERT_EQ(image.Width() * image.Height(), W * H);
      std::size_t wrong = 0;
      for (unsigned p = 0; p < W * H; ++p)
        for (unsigned c = 0; c < out; ++c) {
          const unsigned from = kind.channels < 3 ? (c < 3 ? 0 : 1) : c;
          wrong += image.Pixels()[p * out + c] != samples[p * kind.channels + from];
        }
      EXPECT_EQ(wrong, 0u);
      KImage again;
      ASSERT_EQ(KImage::DecodePng(png.data(), png.size(), Wide, again), Result::Decoded);
      EXPECT_TRUE(SamePixels(image, again));
    }
  }
  EXPECT_TRUE(severalChunks);

  std::vector<unsigned char> rgb;
  for (unsigned i = 0; i < W * H * 3; ++i) rgb.push_back(next());
  const std::vector<Bytes> chunks =
      PngChunks(PngOfKind(PNG_COLOR_TYPE_RGB, 8, false, W, H, rgb, nullptr, {}, PNG_FILTER_UP));
  const Bytes& header = chunks.front();
  Bytes data;
  for (const Bytes& chunk : chunks)
    if (std::memcmp(chunk.data() + 4, "IDAT", 4) == 0)
      data.insert(data.end(), chunk.begin() + 8, chunk.end() - 4);
  const Bytes text = PngChunk("tEXt", Bytes{'a', 0, 'b'});
  Bytes badText = text;
  badText.back() ^= 1;
  // Rows of the right length whose first filter byte is f and whose image
  // data is one stream (zlib's, at a window of 2^windowBits).
  auto stream = [&](unsigned char f, int windowBits) {
    Bytes raw;
    for (unsigned j = 0; j < H; ++j) {
      raw.push_back(j == 0 ? f : 0);
      raw.insert(raw.end(), rgb.begin() + j * W * 3, rgb.begin() + (j + 1) * W * 3);
    }
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    Bytes packed(deflateBound(&z, raw.size()));
    z.next_in = raw.data();
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    deflate(&z, Z_FINISH);
    packed.resize(z.total_out);
    deflateEnd(&z);
    return packed;
  };
  Bytes damaged = data;  // the stream's own check
  damaged.back() ^= 0x10;
  const Bytes end = chunks.back();
  const struct {
    const char* what;
    std::vector<Bytes> chunks;
    Result result;
    bool clean;
    const char* reason = "";  // of a failure
  } files[] = {
      {"text with a wrong check before the image data",
       {header, badText, PngChunk("IDAT", data), end},
       Result::Decoded,
       false},
      {"text after the image data",
       {header, PngChunk("IDAT", data), text, end},
       Result::Decoded,
       true},
      {"a small window", {header, PngChunk("IDAT", stream(0, 9)), end}, Result::Decoded, true},
      {"image data in two runs",
       {header, PngChunk("IDAT", Bytes(data.begin(), data.begin() + 100)), text,
        PngChunk("IDAT", Bytes(data.begin() + 100, data.end())), end},
       Result::Failed,
       false,
       "The file is damaged: the PNG decoder reports \"Not enough image data\"."},
      {"a wrong check of the stream under a right chunk check",
       {header, PngChunk("IDAT", damaged), end},
       Result::Failed,
       false,
       "The file is damaged: the PNG decoder reports \"IDAT: incorrect data check\"."},
      {"image data cut short",
       {header, PngChunk("IDAT", Bytes(data.begin(), data.end() - 30)), end},
       Result::Failed,
       false,
       "The file is damaged: the PNG decoder reports \"Not enough image data\"."},
      {"an unknown row filter",
       {header, PngChunk("IDAT", stream(5, 15)), end},
       Result::Failed,
       false,
       "The file is damaged: the PNG decoder reports \"bad adaptive filter value\"."},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.what);
    const Bytes png = PngOfChunks(f.chunks);
    KImage image;
    bool clean = false;
    const KImage::Outcome outcome = KImage::DecodePng(png.data(), png.size(), Wide, image, clean);
    ASSERT_EQ(outcome, f.result);
    // The decoder's own words reach the user.
    if (f.result == Result::Failed) EXPECT_EQ(outcome.problem.Text(), f.reason);
    EXPECT_EQ(clean, f.clean);
    EXPECT_EQ(KImage::CheckPng(png.data(), png.size(), Wide), f.clean);
    if (f.result == Result::Decoded) {
      ASSERT_EQ(image.Size(), rgb.size());
      EXPECT_EQ(std::memcmp(image.Pixels(), rgb.data(), rgb.size()), 0);
    }
  }
}

TEST(KImage, BmpOfTwentyFourAndThirtyTwoBitsReadsInEveryLayout) {
  const std::array<std::uint32_t, 4> rgbaBytes = {0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000};
  const std::array<std::uint32_t, 4> noAlpha = {0x00ff0000, 0x0000ff00, 0x000000ff, 0};
  struct Case {
    const char* what;
    unsigned width;
    BmpLayout layout;
  } cases[] = {
      {"24 bits, rows padded by 3", 1, {24, 40, false, 0, {}}},
      {"24 bits, rows padded by 2", 2, {24, 40, false, 0, {}}},
      {"24 bits, rows padded by 1", 3, {24, 40, false, 0, {}}},
      {"24 bits, top row first", 5, {24, 40, true, 0, {}}},
      {"24 bits, oldest header", 5, {24, 12, false, 0, {}}},
      {"24 bits, version 5 header", 4, {24, 124, false, 0, {}}},
      {"32 bits", 3, {32, 40, false, 0, {}}},
      {"32 bits, bit fields with alpha after the header", 3, {32, 40, false, 6, rgbaBytes}},
      {"32 bits, bit fields in a version 4 header", 3, {32, 108, true, 3, rgbaBytes}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const unsigned channels = c.layout.depth / 8;
    const KImage picture = Pattern(c.width, 4, channels);
    const Bytes bmp = Bmp(picture, c.layout);
    KImage image;
    ASSERT_EQ(KImage::ReadBmp(bmp.data(), bmp.size(), Wide, image), Result::Decoded);
    EXPECT_TRUE(SamePixels(image, picture));
  }

  // Without alpha bits, or with every alpha byte 0, a 32-bit picture is
  // opaque.
  KImage clear = Pattern(3, 2, 4);
  for (std::size_t i = 3; i < clear.Size(); i += 4) clear.Pixels()[i] = 0;
  KImage opaque = Pattern(3, 2, 4);
  for (std::size_t i = 3; i < opaque.Size(); i += 4) opaque.Pixels()[i] = 255;
  for (const BmpLayout& layout :
       {BmpLayout{32, 40, false, 0, {}}, BmpLayout{32, 40, false, 3, noAlpha}}) {
    const Bytes bmp = Bmp(clear, layout);
    KImage image;
    ASSERT_EQ(KImage::ReadBmp(bmp.data(), bmp.size(), Wide, image), Result::Decoded);
    EXPECT_TRUE(SamePixels(image, opaque));
  }
}

TEST(KImage, BmpOfOtherDepthsIsUnsupportedAndABrokenOneFails) {
  const KImage picture = Pattern(4, 4, 3);
  for (unsigned depth : {1u, 4u, 8u, 16u}) {
    const Bytes bmp = Bmp(picture, {depth, 40, false, 0, {}});
    KImage image;
    EXPECT_EQ(KImage::ReadBmp(bmp.data(), bmp.size(), Wide, image), Result::Unsupported) << depth;
    EXPECT_TRUE(image.Empty());
  }
  const Bytes good = Bmp(picture, {});
  auto patched = [&](std::size_t at, unsigned char value) {
    Bytes bytes = good;
    bytes[at] = value;
    return bytes;
  };
  const struct {
    const char* what;
    Bytes bytes;
    const char* reason;
  } broken[] = {
      {"not BM", patched(1, 'A'), "The file is not a BMP picture."},
      {"unknown header size", patched(14, 41),
       "The file is damaged: its header is of no size a BMP header has (41 bytes)."},
      {"24 bits run-length coded", patched(30, 1),
       "The BMP picture is compressed (compression 1), and only uncompressed and bit-field BMP "
       "pictures are read."},
      {"depth 7", patched(28, 7),
       "The file is damaged: its header gives 7 bits a pixel, which no BMP picture has."},
      {"width 0", patched(18, 0),
       "The file is damaged: its header gives the picture no pixels (0 x 4 pixels)."},
      {"pixels past the end", patched(10, 200),
       "The file ends before its data: it stops after 102 bytes, in the middle of its pixels."},
  };
  for (const auto& b : broken) {
    SCOPED_TRACE(b.what);
    KImage image;
    const KImage::Outcome outcome = KImage::ReadBmp(b.bytes.data(), b.bytes.size(), Wide, image);
    EXPECT_EQ(outcome, Result::Failed);
    EXPECT_EQ(outcome.problem.Text(), b.reason);
  }
}

TEST(KImage, JpegDecodesAtTheSmallestScaleThatCoversTheLeastSides) {
  const Bytes jpeg = Jpeg(64, 48);
  const struct {
    unsigned leastWidth, leastHeight, width, height;
  } cases[] = {
      {0, 0, 64, 48},  {1, 1, 8, 6},     {16, 12, 16, 12}, {17, 12, 24, 18},
      {8, 13, 24, 18}, {64, 47, 64, 48}, {57, 1, 64, 48},  {500, 500, 64, 48},
  };
  for (const auto& c : cases) {
    KImage image;
    ASSERT_EQ(
        KImage::DecodeJpeg(jpeg.data(), jpeg.size(), Wide, image, c.leastWidth, c.leastHeight),
        Result::Decoded);
    EXPECT_EQ(image.Width(), c.width) << c.leastWidth << "x" << c.leastHeight;
    EXPECT_EQ(image.Height(), c.height) << c.leastWidth << "x" << c.leastHeight;
  }
  unsigned width = 0;
  unsigned height = 0;
  EXPECT_EQ(KImage::ReadJpegSize(jpeg.data(), jpeg.size(), Wide, width, height), Result::Decoded);
  EXPECT_EQ(width, 64u);
  EXPECT_EQ(height, 48u);
}

KImage::Outcome DecodeAny(const Bytes& file, const KImage::Limits& limits, KImage& image) {
  if (file[0] == 0xff) return KImage::DecodeJpeg(file.data(), file.size(), limits, image);
  if (file[0] == 0x89) return KImage::DecodePng(file.data(), file.size(), limits, image);
  return KImage::ReadBmp(file.data(), file.size(), limits, image);
}

// Each kind says so, with the sides and the limits.
TEST(KImage, PicturesBeyondTheLimitsAreRefusedFromTheHeader) {
  const KImage::Limits limits{64, 64 * 32};
  const Bytes files[] = {Jpeg(8, 8), Pattern(8, 8, 3).EncodePng(), Bmp(Pattern(8, 8, 3), {})};
  const struct {
    unsigned width, height;
    Result result;
  } sides[] = {{64, 32, Result::Decoded},
               {32, 64, Result::Decoded},
               {65, 1, Result::Failed},
               {1, 65, Result::Failed},
               {64, 33, Result::Failed}};
  for (const Bytes& file : files)
    for (const auto& s : sides) {
      SCOPED_TRACE(std::to_string(file[0]) + " " + std::to_string(s.width) + "x" +
                   std::to_string(s.height));
      // Within the limits a header with other sides no longer matches its
      // data, so the small pictures are made anew.
      const Bytes bytes = s.result == Result::Decoded
                              ? (file[0] == 0xff   ? Jpeg(s.width, s.height)
                                 : file[0] == 0x89 ? Pattern(s.width, s.height, 3).EncodePng()
                                                   : Bmp(Pattern(s.width, s.height, 3), {}))
                              : WithSides(file, s.width, s.height);
      KImage image;
      const KImage::Outcome outcome = DecodeAny(bytes, limits, image);
      EXPECT_EQ(outcome, s.result);
      EXPECT_EQ(image.Empty(), s.result != Result::Decoded);
      if (s.result == Result::Failed)
        EXPECT_EQ(outcome.problem.Text(),
                  "The picture is too large: it is " + std::to_string(s.width) + " x " +
                      std::to_string(s.height) +
                      " pixels, and pictures of at most 64 pixels a side and 2048 pixels in all "
                      "are read.");
    }
}

// A chunk that declares nearly 2 GiB in a file of a few hundred bytes, before
// the image data or inside it, is refused without taking room for it.
TEST(KImage, AChunkLongerThanItsFileFailsWithoutLargeAllocations) {
  const std::vector<Bytes> parts = PngChunks(Pattern(8, 8, 4).EncodePng());
  ASSERT_EQ(parts.size(), 3u);
  Bytes huge = PngChunk("tEXt", {'a', 0, 'b'});
  huge[0] = 0x7f;
  huge[1] = 0xff;
  const Bytes data(parts[1].begin() + 8, parts[1].end() - 4);
  const Bytes firstHalf = PngChunk("IDAT", Bytes(data.begin(), data.begin() + data.size() / 2));
  const Bytes secondHalf = PngChunk("IDAT", Bytes(data.begin() + data.size() / 2, data.end()));
  const Bytes files[] = {PngOfChunks({parts[0], huge, parts[1], parts[2]}),
                         PngOfChunks({parts[0], firstHalf, huge, secondHalf, parts[2]})};
  for (const Bytes& file : files) {
    SCOPED_TRACE(&file == &files[0] ? "before the image data" : "inside the image data");
    KImage image;
    Result result = Result::Decoded;
    std::size_t largest = 0;
    const long rise = PeakMemoryRise([&] {
      largest = LargestAllocation(
          [&] { result = KImage::DecodePng(file.data(), file.size(), Wide, image); });
    });
    EXPECT_EQ(result, Result::Failed);
    EXPECT_LT(rise, 8 * 1024);
    if (largest != SIZE_MAX) EXPECT_LT(largest, 1u << 20);
  }
}

TEST(KImage, ADeclaredSixtyThousandSquareFailsAtOnceWithoutLargeAllocations) {
  const Bytes jpeg = WithSides(Jpeg(8, 8), 60000, 60000);
  const Bytes png = WithSides(Pattern(8, 8, 3).EncodePng(), 60000, 60000);
  const Bytes bmp = WithSides(Bmp(Pattern(8, 8, 3), {}), 60000, 60000);
  // Under limits that it fits, a PNG or BMP is still refused at once: its
  // bytes cannot hold the picture.
  const KImage::Limits generous{65535, std::uint64_t{65535} * 65535};
  const struct {
    const Bytes& file;
    KImage::Limits limits;
  } cases[] = {{jpeg, Wide}, {png, Wide}, {bmp, Wide}, {png, generous}, {bmp, generous}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.file[0]) + " within " + std::to_string(c.limits.MaxSide));
    KImage image;
    Result result = Result::Decoded;
    std::size_t largest = 0;
    const long rise = PeakMemoryRise(
        [&] { largest = LargestAllocation([&] { result = DecodeAny(c.file, c.limits, image); }); });
    EXPECT_EQ(result, Result::Failed);
    EXPECT_LT(rise, 8 * 1024);
    if (largest != SIZE_MAX) EXPECT_LT(largest, 1u << 20);
  }
}

TEST(KImage, CutAndDamagedFilesFailCleanly) {
  const KImage picture = Pattern(16, 16, 4);
  const struct {
    const char* what;
    Bytes bytes;
    std::size_t tail;  // cuts within the last bytes may keep the whole picture
    KImage::Outcome (*decode)(const unsigned char*, std::size_t, const KImage::Limits&, KImage&);
  } files[] = {
      {"baseline JPEG", Jpeg(24, 16), 2,
       [](const unsigned char* d, std::size_t n, const KImage::Limits& l, KImage& i) {
         return KImage::DecodeJpeg(d, n, l, i);
       }},
      {"progressive JPEG", ProgressiveJpeg(Gradient(24, 16)), 2,
       [](const unsigned char* d, std::size_t n, const KImage::Limits& l, KImage& i) {
         return KImage::DecodeJpeg(d, n, l, i);
       }},
      {"PNG", picture.EncodePng(), 12, KImage::DecodePng},
      {"BMP", Bmp(picture, {32, 40, false, 0, {}}), 0, KImage::ReadBmp},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.what);
    KImage image;
    ASSERT_EQ(f.decode(f.bytes.data(), f.bytes.size(), Wide, image), Result::Decoded);
    for (std::size_t cut = 0; cut < f.bytes.size(); ++cut) {
      const Result result = f.decode(f.bytes.data(), cut, Wide, image);
      if (cut + f.tail < f.bytes.size()) {
        EXPECT_NE(result, Result::Decoded) << "cut at " << cut;
        EXPECT_TRUE(image.Empty());
      }
    }
  }

  // An end marker inside the image data ends the JPEG: the decoder would
  // fill the rest with grey.
  const Bytes jpeg = WithEndMarkerInside(Jpeg(64, 64));
  KImage image;
  EXPECT_EQ(KImage::DecodeJpeg(jpeg.data(), jpeg.size(), Wide, image), Result::Failed);
  // A PNG whose image data does not match its checksum fails.
  Bytes png = picture.EncodePng();
  png[png.size() - 20] ^= 0x40;
  EXPECT_EQ(KImage::DecodePng(png.data(), png.size(), Wide, image), Result::Failed);
}

// A grey progressive JPEG in a valid progression of 1 + 63 scans, or of
// 1 + 2 x 63 when every band comes in two bit steps.
Bytes JpegOfScans(bool twoSteps) {
  std::vector<jpeg_scan_info> scans = {{1, {0}, 0, 0, 0, 0}};
  for (int k = 1; k < 64; ++k) scans.push_back({1, {0}, k, k, 0, twoSteps ? 1 : 0});
  if (twoSteps)
    for (int k = 1; k < 64; ++k) scans.push_back({1, {0}, k, k, 1, 0});
  const KImage grey = Pattern(16, 16, 1);
  return LibraryJpeg(grey.Pixels(), 16, 16, 1, JCS_GRAYSCALE, [&](jpeg_compress_struct& info) {
    info.scan_info = scans.data();
    info.num_scans = static_cast<int>(scans.size());
  });
}

TEST(KImage, AJpegOfMoreScansThanEncodersWriteIsRefused) {
  KImage image;
  const Bytes usual = JpegOfScans(false);
  EXPECT_EQ(KImage::DecodeJpeg(usual.data(), usual.size(), Wide, image), Result::Decoded);
  EXPECT_EQ(image.Channels(), 3u);
  const Bytes many = JpegOfScans(true);
  EXPECT_EQ(KImage::DecodeJpeg(many.data(), many.size(), Wide, image), Result::Failed);
}

TEST(KImage, ResizingKeepsFlatColoursAndDoesNotBleedTransparentOnes) {
  const std::vector<unsigned char> rgb = {200, 30, 90};
  const std::vector<unsigned char> rgba = {10, 250, 128, 77};
  for (const auto& pixel : {rgb, rgba})
    for (auto [w, h] : {std::pair{3u, 5u}, std::pair{64u, 2u}, std::pair{1u, 1u}}) {
      const KImage resized = Solid(17, 9, pixel).Resized(w, h);
      ASSERT_EQ(resized.Width(), w);
      ASSERT_EQ(resized.Height(), h);
      ASSERT_EQ(resized.Channels(), pixel.size());
      EXPECT_TRUE(SamePixels(resized, Solid(w, h, pixel)));
    }

  // Opaque red beside fully transparent green: where the result has any
  // opacity, its colour is red.
  KImage halves = Solid(32, 4, {255, 0, 0, 255});
  for (unsigned j = 0; j < 4; ++j)
    for (unsigned i = 16; i < 32; ++i)
      std::memcpy(halves.Pixels() + (j * 32 + i) * 4, "\0\xff\0\0", 4);
  for (unsigned w : {5u, 8u, 48u}) {
    const KImage resized = halves.Resized(w, 4);
    for (std::size_t p = 0; p < resized.Size(); p += 4)
      if (resized.Pixels()[p + 3] > 0) {
        EXPECT_GE(resized.Pixels()[p], 250) << w << " " << p;
        EXPECT_LE(resized.Pixels()[p + 1], 5) << w << " " << p;
      }
  }
}

}  // namespace
