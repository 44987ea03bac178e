#include "swf/kzlibpieces.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "support/recordingprogress.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t Piece = KZlibPieces::PieceSize;

// Incompressible bytes.
Bytes Noise(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

// Bytes like a mesh's: slowly varying numbers with some noise, which
// deflate shrinks by about half and whose matches reach across pieces.
Bytes Mesh(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<std::uint8_t>((i % 7 == 0 ? random() % 4 : 0) +
                                         static_cast<unsigned>(40 + 40 * std::sin(i * 0.001)) +
                                         (i % 12) * 3);
  return bytes;
}

// The zlib stream inflated, checksum and all; empty with a note when it is
// not a whole valid stream of `size` bytes.
Bytes Inflate(const Bytes& packed, std::size_t size, std::string& note) {
  Bytes bytes(size + 1);
  uLongf length = static_cast<uLongf>(bytes.size());
  const int rc =
      uncompress(bytes.data(), &length, packed.data(), static_cast<uLong>(packed.size()));
  if (rc != Z_OK) {
    note = "uncompress says " + std::to_string(rc);
    return {};
  }
  bytes.resize(length);
  return bytes;
}

Bytes OneCall(const Bytes& data) {
  Bytes packed(compressBound(static_cast<uLong>(data.size())));
  uLongf length = static_cast<uLongf>(packed.size());
  EXPECT_EQ(compress(packed.data(), &length, data.data(), static_cast<uLong>(data.size())), Z_OK);
  packed.resize(length);
  return packed;
}

// Whatever the size and the threads: the stream inflates to the input, it
// is within 2 % of one call's size (a few bytes a piece), one piece is what
// one call makes, and what `out` held before stays in front.
TEST(KZlibPieces, InflatesToTheInputAndKeepsOneCallsSize) {
  struct Case {
    const char* name;
    Bytes data;
  };
  const Case cases[] = {
      {"empty", {}},
      {"one byte", {42}},
      {"one piece less a byte", Mesh(Piece - 1, 1)},
      {"one piece", Mesh(Piece, 2)},
      {"one piece and a byte", Mesh(Piece + 1, 3)},
      {"many pieces", Mesh(7 * Piece + Piece / 3, 4)},
      {"noise", Noise(3 * Piece + 5, 5)},
  };
  for (const Case& c : cases) {
    const Bytes oneCall = OneCall(c.data);
    for (const unsigned threads : {1u, 4u}) {
      SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
      Bytes out = {7, 8};
      ASSERT_EQ(KZlibPieces(threads).Compress(c.data, out), KZlibPieces::Outcome::Done);
      ASSERT_GE(out.size(), 2u);
      EXPECT_EQ(out[0], 7);
      EXPECT_EQ(out[1], 8);
      const Bytes packed(out.begin() + 2, out.end());
      std::string note;
      EXPECT_EQ(Inflate(packed, c.data.size(), note), c.data) << note;
      if (c.data.size() <= Piece) EXPECT_EQ(packed, oneCall);
      EXPECT_LE(static_cast<double>(packed.size()), 1.02 * static_cast<double>(oneCall.size()));
    }
  }
}

// Stretches at their own levels: a stored one between deflated ones, one
// ending on a piece's boundary and one inside a piece; the stored bytes do
// not shrink, the rest does, and all of it inflates to the input.
TEST(KZlibPieces, StretchesGoAtTheirLevels) {
  const Bytes data = Mesh(5 * Piece, 6);
  struct Case {
    std::size_t storedBegin, storedEnd;
  };
  for (const Case& c : {Case{Piece, 3 * Piece}, Case{Piece / 2 + 3, 2 * Piece + 17},
                        Case{0, 5 * Piece}, Case{0, 0}}) {
    SCOPED_TRACE(std::to_string(c.storedBegin) + "-" + std::to_string(c.storedEnd));
    const KZlibPieces::Stretch stretches[] = {
        {c.storedBegin, Z_DEFAULT_COMPRESSION}, {c.storedEnd, 0}, {data.size(), 9}};
    Bytes out;
    ASSERT_EQ(KZlibPieces(3).Compress(data, stretches, out), KZlibPieces::Outcome::Done);
    std::string note;
    EXPECT_EQ(Inflate(out, data.size(), note), data) << note;
    const std::size_t stored = c.storedEnd - c.storedBegin;
    EXPECT_GE(out.size(), stored);
    EXPECT_LT(out.size(), stored + (data.size() - stored) * 3 / 4 + 1024);
  }
}

// Progress rises between the pieces to the end; a cancel stops the work,
// and `out` is as it was.
TEST(KZlibPieces, TellsProgressBetweenPiecesAndStopsOnACancel) {
  const Bytes data = Mesh(6 * Piece, 7);
  for (const unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    {
      RecordingProgress sink;
      KProgress::Scope scope(&sink);
      Bytes out;
      ASSERT_EQ(KZlibPieces(threads).Compress(data, out), KZlibPieces::Outcome::Done);
      EXPECT_GE(sink.shares.size(), 6u);
      EXPECT_TRUE(sink.Rising());
      EXPECT_DOUBLE_EQ(sink.shares.back(), 1.0);
    }
    for (const double stopAt : {0.0, 0.5, 1.0}) {
      SCOPED_TRACE(stopAt);
      RecordingProgress sink(stopAt);
      KProgress::Scope scope(&sink);
      Bytes out = {1, 2, 3};
      EXPECT_EQ(KZlibPieces(threads).Compress(data, out), KZlibPieces::Outcome::Cancelled);
      EXPECT_EQ(out, (Bytes{1, 2, 3}));
      // Nothing more is told after the report that cancelled.
      EXPECT_EQ(std::count_if(sink.shares.begin(), sink.shares.end(),
                              [stopAt](double share) { return share >= stopAt; }),
                1);
    }
  }
}

}  // namespace
