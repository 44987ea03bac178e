#include "runtime/ktemplatemovie.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "runtime/kruntimepackage.h"

namespace {

std::vector<uint8_t> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program carries exactly the files the build made, with their lengths.
TEST(KTemplateMovieTest, CarriesTheBuiltFilesByteForByte) {
  struct Case {
    const char* path;
    std::span<const uint8_t> carried;
    uint32_t length;
  };
  for (const Case& c :
       {Case{OMBRISK_TEMPLATE_MOVIE, GetTemplateMovie(), g_TemplateMovieLength},
        Case{OMBRISK_RUNTIME_PACKAGE, GetRuntimePackage(), g_RuntimePackageLength}}) {
    SCOPED_TRACE(c.path);
    std::vector<uint8_t> file = ReadFile(c.path);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(c.carried.size(), c.length);
    EXPECT_TRUE(std::equal(file.begin(), file.end(), c.carried.begin(), c.carried.end()));
  }
}

TEST(KTemplateMovieTest, TemplateIsACompressedMovieOfVersion14) {
  std::span<const uint8_t> movie = GetTemplateMovie();
  ASSERT_GE(movie.size(), 8u);
  EXPECT_EQ(movie[0], 'C');
  EXPECT_EQ(movie[1], 'W');
  EXPECT_EQ(movie[2], 'S');
  EXPECT_EQ(movie[3], 14);
  // The length field is the size of the movie uncompressed, so more than its compressed bytes.
  uint32_t length =
      movie[4] | movie[5] << 8 | movie[6] << 16 | static_cast<uint32_t>(movie[7]) << 24;
  EXPECT_GT(length, movie.size());
}

TEST(KTemplateMovieTest, PackageIsAZipArchive) {
  std::span<const uint8_t> package = GetRuntimePackage();
  ASSERT_GE(package.size(), 4u);
  EXPECT_EQ(package[0], 'P');
  EXPECT_EQ(package[1], 'K');
  EXPECT_EQ(package[2], 3);
  EXPECT_EQ(package[3], 4);
}

}  // namespace
