#include "objects/ktextureimage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "imagefixtures.h"
#include "support/corpusfolder.h"

namespace {

using namespace imagefixtures;
using Result = KImage::Result;

TEST(KTextureImage, SidesBecomeTheNearerPowerOfTwoFromFourTo2048TiesUp) {
  const struct {
    int side, rounded, result;
  } cases[] = {
      {1, 8, 4},          {5, 8, 4},          {6, 8, 8},          {8, 8, 8},
      {9, 16, 8},         {12, 16, 16},       {95, 128, 64},      {96, 128, 128},
      {100, 128, 128},    {767, 1024, 512},   {768, 1024, 1024},  {1000, 1024, 1024},
      {1024, 1024, 1024}, {1025, 2048, 1024}, {1500, 2048, 1024}, {1536, 2048, 2048},
      {2048, 2048, 2048}, {2049, 2048, 2048}, {5000, 2048, 2048}, {60000, 2048, 2048},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KTextureImage::RoundImageSide(c.side), c.rounded) << c.side;
    EXPECT_EQ(KTextureImage::NewImageSide(c.side), c.result) << c.side;
  }
}

// A CMYK JPEG, which the texture cannot take.
Bytes CmykJpeg() {
  const std::vector<unsigned char> pixels(8 * 8 * 4, 100);
  return LibraryJpeg(pixels.data(), 8, 8, 4, JCS_CMYK);
}

Bytes Text() {
  const std::string text = "Not a picture, only a few words.\n";
  return Bytes(text.begin(), text.end());
}

TEST(KTextureImage, FilesBecomePowerOfTwoJpegOrPngByTheirContent) {
  const std::string resized100 = "\nImage was resized from 100x50 to 128x64";
  const struct Case {
    const char* name;
    Bytes bytes;
    int format;
    unsigned width, height, channels;
    std::string information;
    std::string problem;  // what is wrong with a file not taken
    bool sameBytes;
  } cases[] = {
      {"small.jpg", Jpeg(100, 50), 1, 128, 64, 3, resized100, "", false},
      {"kept.jpg", Jpeg(256, 128), 1, 256, 128, 3, "", "", true},
      {"strip.jpg", Jpeg(3000, 40), 1, 2048, 32, 3, "\nImage was resized from 3000x40 to 2048x32",
       "", false},
      {"jpeg-inside.png", Jpeg(256, 128), 1, 256, 128, 3, "", "", true},
      // A PNG that needs no change keeps its bytes.
      {"png-inside.jpg", Pattern(16, 8, 3).EncodePng(), 2, 16, 8, 3, "", "", true},
      {"photo.png", Gradient(1500, 1000).EncodePng(), 2, 1024, 1024, 3,
       "\nImage was resized from 1500x1000 to 1024x1024", "", false},
      {"tiny.png", Pattern(5, 6, 4).EncodePng(), 2, 4, 8, 4, "\nImage was resized from 5x6 to 4x8",
       "", false},
      {"plain.bmp", Bmp(Pattern(64, 64, 3), {}), 2, 64, 64, 3, "", "", false},
      {"alpha.bmp", Bmp(Pattern(8, 4, 4), {32, 40, false, 0, {}}), 2, 8, 4, 4, "", "", false},
      {"grey.bmp", Bmp(Pattern(8, 8, 3), {8, 40, false, 0, {}}), 0, 0, 0, 0, "",
       KImage::UnsupportedText, false},
      {"cmyk.jpg", CmykJpeg(), 0, 0, 0, 0, "", KImage::UnsupportedText, false},
      {"words.png", Text(), 0, 0, 0, 0, "", "The file is not a JPEG, PNG or BMP picture.", false},
      {"damaged.jpg", WithEndMarkerInside(Jpeg(256, 128)), 0, 0, 0, 0, "",
       "The file is damaged: the JPEG decoder reports \"Corrupt JPEG data: premature end of data "
       "segment\".",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KTextureImage::Conversion out = KTextureImage::ConvertFile(WriteFile(c.name, c.bytes));
    EXPECT_EQ(out.Format, c.format);
    EXPECT_EQ(out.Information, c.information);
    EXPECT_EQ(out.Problem.IsSet() ? out.Problem.Text() : "", c.problem);
    if (c.format == 0) {
      EXPECT_TRUE(out.Bytes.empty());
      continue;
    }
    EXPECT_EQ(out.Bytes == c.bytes, c.sameBytes);
    KImage stored;
    ASSERT_EQ(c.format == 1 ? KImage::DecodeJpeg(out.Bytes.data(), out.Bytes.size(),
                                                 KTextureImage::StoredLimits, stored)
                            : KImage::DecodePng(out.Bytes.data(), out.Bytes.size(),
                                                KTextureImage::StoredLimits, stored),
              Result::Decoded);
    EXPECT_EQ(stored.Width(), c.width);
    EXPECT_EQ(stored.Height(), c.height);
    EXPECT_EQ(stored.Channels(), c.channels);
  }

  // The resized JPEG still shows its picture; an unresized BMP keeps every
  // pixel.
  const auto small = KTextureImage::Convert(cases[0].bytes.data(), cases[0].bytes.size());
  KImage stored;
  ASSERT_EQ(KImage::DecodeJpeg(small.Bytes.data(), small.Bytes.size(), KTextureImage::StoredLimits,
                               stored),
            Result::Decoded);
  EXPECT_LT(MeanError(stored, Gradient(128, 64)), 4.0);
  const auto plain = KTextureImage::Convert(cases[7].bytes.data(), cases[7].bytes.size());
  ASSERT_EQ(KImage::DecodePng(plain.Bytes.data(), plain.Bytes.size(), KTextureImage::StoredLimits,
                              stored),
            Result::Decoded);
  EXPECT_EQ(std::memcmp(stored.Pixels(), Pattern(64, 64, 3).Pixels(), stored.Size()), 0);

  EXPECT_EQ(KTextureImage::ConvertFile(::testing::TempDir() + "no such picture.jpg").Format, 0);
}

// What the conversion made of a PNG before pictures were kept: the
// file's picture, encoded again.
Bytes EncodedAgain(const Bytes& png) {
  KImage image;
  if (KImage::DecodePng(png.data(), png.size(), KTextureImage::FileLimits, image) !=
      Result::Decoded)
    return {};
  return image.EncodePng();
}

Bytes Joined(std::vector<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

TEST(KTextureImage, APngThatNeedsNoChangeKeepsItsImageDataAndEveryOtherIsEncoded) {
  const Bytes rgb = Pattern(16, 8, 3).EncodePng();
  const Bytes rgba = Pattern(8, 8, 4).EncodePng();
  const std::vector<Bytes> parts = PngChunks(rgb);  // header, image data, end
  ASSERT_EQ(parts.size(), 3u);
  const Bytes &header = parts[0], &image = parts[1], &end = parts[2];
  const Bytes text = PngChunk("tEXt", {'T', 'i', 't', 'l', 'e', 0, 'x'});
  const Bytes gamma = PngChunk("gAMA", {0, 0, 0xb1, 0x8f});
  const Bytes chroma = PngChunk("cHRM", Bytes(32, 1));
  const Bytes animation = PngChunk("acTL", {0, 0, 0, 2, 0, 0, 0, 0});
  const Bytes time = PngChunk("tIME", {7, 0xe6, 1, 2, 3, 4, 5});
  // The image data in three chunks.
  const Bytes payload(image.begin() + 8, image.end() - 4);
  const std::size_t third = payload.size() / 3;
  const Bytes split[3] = {
      PngChunk("IDAT", Bytes(payload.begin(), payload.begin() + third)),
      PngChunk("IDAT", Bytes(payload.begin() + third, payload.begin() + 2 * third)),
      PngChunk("IDAT", Bytes(payload.begin() + 2 * third, payload.end()))};
  Bytes damaged = image;
  damaged[damaged.size() - 1] ^= 1;
  // A deflate stream with bytes after its end.
  Bytes overlong = payload;
  overlong.insert(overlong.end(), {1, 2, 3});
  Bytes badCheck = payload;
  badCheck.back() ^= 1;
  // An 8-bit grey picture of the same sides.
  Bytes greyHeader(header.begin() + 8, header.end() - 4);
  greyHeader[9] = 0;
  Bytes greyRows;
  for (unsigned j = 0; j < 8; ++j) {
    greyRows.push_back(0);
    for (unsigned i = 0; i < 16; ++i) greyRows.push_back(static_cast<unsigned char>(i * 16 + j));
  }
  Bytes greyData(compressBound(static_cast<uLong>(greyRows.size())));
  uLongf greyLength = static_cast<uLongf>(greyData.size());
  ASSERT_EQ(
      compress(greyData.data(), &greyLength, greyRows.data(), static_cast<uLong>(greyRows.size())),
      Z_OK);
  greyData.resize(greyLength);
  const std::vector<unsigned char> samples(8 * 8 * 3, 77);

  enum Kept { Whole, Stripped, Encoded, Refused };
  const struct Case {
    const char* what;
    Bytes file;
    Kept kept;
  } cases[] = {
      {"RGB", rgb, Whole},
      {"RGBA", rgba, Whole},
      {"image data in several chunks", PngOfChunks({header, split[0], split[1], split[2], end}),
       Whole},
      {"chunks of other information, and bytes after the end",
       Joined({PngOfChunks({header, text, gamma, chroma, animation, image, time, end}), {9, 9}}),
       Stripped},
      {"bytes after the end", Joined({rgb, {0}}), Stripped},
      {"no end", PngOfChunks({header, image}), Encoded},
      {"image data in two runs", PngOfChunks({header, split[0], text, split[1], split[2], end}),
       Refused},
      {"a wrong check of the deflate stream",
       PngOfChunks({header, PngChunk("IDAT", badCheck), end}), Refused},
      {"more data after the image's", PngOfChunks({header, PngChunk("IDAT", overlong), end}),
       Encoded},
      {"a transparent colour",
       PngOfChunks({header, PngChunk("tRNS", {0, 1, 0, 2, 0, 3}), image, end}), Encoded},
      {"a suggested palette", PngOfChunks({header, PngChunk("PLTE", {1, 2, 3}), image, end}),
       Encoded},
      {"grey", PngOfChunks({PngChunk("IHDR", greyHeader), PngChunk("IDAT", greyData), end}),
       Encoded},
      {"16 bits", PngOfKind(PNG_COLOR_TYPE_RGB, 16, false, 8, 8, samples, nullptr, {}), Encoded},
      {"interlaced", PngOfKind(PNG_COLOR_TYPE_RGB, 8, true, 8, 8, samples, nullptr, {}), Encoded},
      {"palette", PngOfKind(PNG_COLOR_TYPE_PALETTE, 8, false, 8, 8, Bytes(64, 3), nullptr, {}),
       Encoded},
      {"sides to change", Pattern(5, 6, 3).EncodePng(), Encoded},
      {"damaged image data", PngOfChunks({header, damaged, end}), Refused},
      {"an unknown critical chunk", PngOfChunks({header, PngChunk("ZZZZ", {}), image, end}),
       Refused},
      {"a chunk name that is no name", PngOfChunks({header, PngChunk("ab1d", {}), image, end}),
       Refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const KTextureImage::Conversion out = KTextureImage::Convert(c.file.data(), c.file.size());
    if (c.kept == Refused) {
      EXPECT_EQ(out.Format, 0);
      EXPECT_TRUE(EncodedAgain(c.file).empty());
      continue;
    }
    ASSERT_EQ(out.Format, 2);
    KImage picture;
    ASSERT_EQ(KImage::DecodePng(c.file.data(), c.file.size(), KTextureImage::FileLimits, picture),
              Result::Decoded);
    const bool sidesKept =
        static_cast<int>(picture.Width()) == KTextureImage::NewImageSide(picture.Width()) &&
        static_cast<int>(picture.Height()) == KTextureImage::NewImageSide(picture.Height());
    if (c.kept == Whole) EXPECT_EQ(out.Bytes, c.file);
    if (c.kept == Stripped) EXPECT_EQ(out.Bytes, rgb);
    if (c.kept == Encoded && sidesKept) EXPECT_EQ(out.Bytes, EncodedAgain(c.file));
    if (c.kept == Encoded) EXPECT_NE(out.Bytes, c.file);
    // Kept or encoded, the picture is the file's.
    KImage stored;
    ASSERT_TRUE(KTextureImage::DecodeStored(out.Bytes.data(), out.Bytes.size(), stored));
    if (sidesKept) {
      ASSERT_EQ(stored.Channels(), picture.Channels());
      EXPECT_EQ(std::memcmp(stored.Pixels(), picture.Pixels(), picture.Size()), 0);
    }
  }
}

// A picture with the grain of a photograph: smooth waves under noise, so
// that the resampling's every weight shows and the deflate finds both
// matches and literals; for four channels, opacity in blocks (clear,
// opaque and partly clear).
KImage Photograph(unsigned width, unsigned height, unsigned channels) {
  KImage image(width, height, channels);
  std::uint32_t noise = width * 7919 + height;
  for (unsigned j = 0; j < height; ++j)
    for (unsigned i = 0; i < width; ++i) {
      unsigned char* p = image.Pixels() + (std::size_t{j} * width + i) * channels;
      for (unsigned c = 0; c < 3; ++c) {
        noise = noise * 1664525u + 1013904223u;
        const int wave = static_cast<int>(60 * std::sin(i * 0.05 + c) * std::cos(j * 0.07));
        p[c] = static_cast<unsigned char>(std::clamp(
            128 + wave + static_cast<int>((i + 2 * j) % 50) + static_cast<int>(noise >> 28), 0,
            255));
      }
      if (channels == 4) {
        const unsigned block = (i / 13 + j / 9) % 3;
        p[3] = block == 0 ? 0 : block == 1 ? 255 : static_cast<unsigned char>(i * 3 + j);
      }
    }
  return image;
}

std::uint64_t Fnv1a(const Bytes& bytes) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (unsigned char byte : bytes) hash = (hash ^ byte) * 0x100000001b3u;
  return hash;
}

// The bytes a picture that must change is kept as: the resampled pixels
// and their encoding, held to the bytes the program has always made of
// them. A large PNG's rows are deflated in as many parts as there are
// threads for it (up to four), each count its own bytes.
TEST(KTextureImage, PicturesThatChangeAreKeptAsTheSameBytes) {
  const auto bmp = [](const KImage& picture) {
    return Bmp(picture, BmpLayout{picture.Channels() * 8});
  };
  const auto corpus = [](const char* name) {
    std::ifstream file(CorpusFolder / "lwo" / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  };
  const unsigned parts = std::min(4u, std::max(1u, std::thread::hardware_concurrency()));
  const struct Case {
    const char* what;
    Bytes file;
    int format;
    // The hash of the bytes by the count of parts, 1 to 4; one value where
    // there is one part.
    std::vector<std::uint64_t> hashes;
  } cases[] = {
      {"RGB, one side shrinking and one growing",
       bmp(Photograph(300, 200, 3)),
       2,
       {0xe8c12cbf0ba9e80f}},
      {"RGBA shrinking", bmp(Photograph(379, 379, 4)), 2, {0xb42e3075f9e7a66a}},
      {"RGBA growing", bmp(Photograph(45, 21, 4)), 2, {0x21918cd09abef7bf}},
      {"a JPEG growing", Photograph(800, 416, 3).EncodeJpeg(90), 1, {0x02a8d71ec1434d49}},
      {"a JPEG shrinking", Photograph(700, 300, 3).EncodeJpeg(90), 1, {0xd5fbeb734e883f56}},
      {"RGB in parts",
       bmp(Photograph(700, 600, 3)),
       2,
       {0xa2f402ad3a489f38, 0x529e5fc15644fc39, 0x901e06ccc8a005c8, 0x4464f78bb54f76b6}},
      {"the corpus's RGBA picture", corpus("4[0].png"), 2, {0xd69724edb794ec1d}},
      {"the corpus's large RGBA picture",
       corpus("cc0.png"),
       2,
       {0x7ca57bc25f15580b, 0xc62526b288b70d47, 0xa13cb26438bb6200, 0x56578caf95ff81ed}},
      {"the corpus's photograph", corpus("Apple.jpg"), 1, {0x7e8c90e3f0a327b2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.file.empty()) continue;  // no corpus
    const KTextureImage::Conversion out = KTextureImage::Convert(c.file.data(), c.file.size());
    EXPECT_EQ(out.Format, c.format);
    EXPECT_FALSE(out.Information.empty());
    const std::uint64_t expected = c.hashes[c.hashes.size() == 1 ? 0 : parts - 1];
    EXPECT_EQ(Fnv1a(out.Bytes), expected) << std::hex << "0x" << Fnv1a(out.Bytes);
  }
}

TEST(KTextureImage, StoredPicturesAbove2048OnASideAreNotDecoded) {
  const struct {
    Bytes bytes;
    bool decoded;
  } cases[] = {
      {Jpeg(2048, 8), true},
      {Jpeg(2049, 8), false},
      {Pattern(1, 2048, 4).EncodePng(), true},
      {Pattern(1, 2049, 4).EncodePng(), false},
      {Bmp(Pattern(4, 4, 3), {}), false},  // never stored as such
  };
  for (const auto& c : cases) {
    KImage image;
    std::size_t largest = 0;
    bool decoded = false;
    largest = LargestAllocation(
        [&] { decoded = KTextureImage::DecodeStored(c.bytes.data(), c.bytes.size(), image); });
    EXPECT_EQ(decoded, c.decoded);
    EXPECT_EQ(image.Empty(), !c.decoded);
    if (!c.decoded && largest != SIZE_MAX) EXPECT_LT(largest, 1u << 20);
  }
}

TEST(KTextureImage, ACutJpegDeclaringAHugePictureFailsSmall) {
  // A few hundred bytes that declare 4096 x 6912.
  const Bytes cut = WithSides(Jpeg(16, 16), 4096, 6912);
  ASSERT_LT(cut.size(), 1000u);
  KImage image;
  bool decoded = true;
  const long storedRise =
      PeakMemoryRise([&] { decoded = KTextureImage::DecodeStored(cut.data(), cut.size(), image); });
  EXPECT_FALSE(decoded);
  EXPECT_LT(storedRise, 4 * 1024);
  KTextureImage::Conversion out;
  const long fileRise =
      PeakMemoryRise([&] { out = KTextureImage::Convert(cut.data(), cut.size()); });
  EXPECT_EQ(out.Format, 0);
  EXPECT_LT(fileRise, 16 * 1024);
}

TEST(KTextureImage, PreviewCentresThePictureAndShrinksItToFit) {
  const std::vector<int> red = {250, 0, 0};
  const struct {
    const char* what;
    Bytes bytes;
    unsigned width, height;
    unsigned left, top, right, bottom;  // where the picture shows
  } cases[] = {
      {"smaller: unscaled in the middle", Solid(4, 2, {250, 0, 0}).EncodePng(), 8, 8, 2, 3, 6, 5},
      {"odd margins round down", Solid(3, 3, {250, 0, 0}).EncodePng(), 8, 6, 2, 1, 5, 4},
      {"wider: shrunk to the width", Solid(16, 8, {250, 0, 0}).EncodePng(), 8, 8, 0, 2, 8, 6},
      {"higher: shrunk to the height", Solid(10, 40, {250, 0, 0}).EncodePng(), 8, 8, 3, 0, 5, 8},
      {"alpha is not drawn", Solid(2, 2, {250, 0, 0, 0}).EncodePng(), 4, 4, 1, 1, 3, 3},
      {"the same size", Solid(8, 8, {250, 0, 0}).EncodePng(), 8, 8, 0, 0, 8, 8},
      {"undecodable: black", Text(), 6, 6, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto preview =
        KTextureImage::DrawPreview(c.bytes.data(), c.bytes.size(), c.width, c.height);
    ASSERT_EQ(preview.size(), c.width * c.height * 3);
    for (unsigned j = 0; j < c.height; ++j)
      for (unsigned i = 0; i < c.width; ++i) {
        const bool inside = i >= c.left && i < c.right && j >= c.top && j < c.bottom;
        const unsigned char* p = preview.data() + (j * c.width + i) * 3;
        const std::vector<int> expected = inside ? red : std::vector<int>{0, 0, 0};
        EXPECT_EQ(std::vector<int>(p, p + 3), expected) << i << "," << j;
      }
  }
}

}  // namespace
