#include "core/krecordreader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "core/kbyteorder.h"
#include "core/kcolor.h"
#include "core/kmemorystream.h"
#include "core/kpoint.h"
#include "core/kregularfile.h"
#include "streamtestsupport.h"
#include "support/logcapture.h"

namespace {

using Lines = std::vector<std::string>;

class RecordReaderTest : public ::testing::Test {
 protected:
  LogCapture log_;
};

// Ten bytes from a stream that can tell its size (a string) or from one that
// cannot (read one way only).
class TenBytes {
 public:
  explicit TenBytes(bool seekable)
      : oneWay_(Bytes({9, 9, 9, 9, 9, 9, 9, 9, 9, 9})),
        oneWayStream_(&oneWay_),
        file_(Bytes({9, 9, 9, 9, 9, 9, 9, 9, 9, 9})),
        seekable_(seekable) {}
  std::istream& Stream() { return seekable_ ? static_cast<std::istream&>(file_) : oneWayStream_; }

 private:
  OneWayBuffer oneWay_;
  std::istream oneWayStream_;
  std::istringstream file_;
  bool seekable_;
};

// A body holds its fields, and no field is read past it: the one that does
// not fit is refused with its numbered message before anything is taken from
// the stream, and every later read fails without a word.
TEST_F(RecordReaderTest, AFieldPastTheBodyIsRefusedAndTheReaderStaysFailed) {
  std::istringstream in(Bytes({0x2A, 0, 0, 0, 1, 0x07, 0, 0, 0, 0xFF}));
  KRecordReader reader(in, 6, "KThing");
  std::int32_t first = 0;
  bool flag = false;
  std::int32_t past = -1;
  EXPECT_TRUE(reader.Read(first, 1));
  EXPECT_TRUE(reader.Read(flag, 2));
  EXPECT_EQ(reader.Remaining(), 1);
  EXPECT_FALSE(reader.Read(past, 3));
  EXPECT_EQ(in.tellg(), 5) << "the refused field was not read";
  std::uint8_t byte = 0;
  EXPECT_FALSE(reader.Read(byte, 4));
  EXPECT_FALSE(reader.SkipRest(5));
  EXPECT_EQ(first, 42);
  EXPECT_TRUE(flag);
  EXPECT_EQ(past, -1);
  EXPECT_TRUE(reader.Failed());
  EXPECT_EQ(reader.FailureMessage(), "KThing Error during loading file (3)");
  EXPECT_EQ(log_.Lines(), Lines{"KThing Error during loading file (3)"});
}

// A body may claim more than the stream holds: the stream bounds the counts,
// so nothing is allocated for bytes that are not there.
TEST_F(RecordReaderTest, CountsAreBoundedByTheBodyAndByTheStream) {
  const struct {
    const char* what;
    std::int64_t body;
    bool seekable;
    std::int64_t count;
    bool holds;
    // clang-format off
  } cases[] = {
      {"fits both", 100, true, 2, true},     // 8 bytes of 10 in the stream
      {"past the stream", 100, true, 3, false},
      {"past the body", 6, true, 2, false},
      {"one-way stream: the body alone", 100, false, 3, true},
      {"negative", 100, true, -1, false},
      {"would overflow", 100, false, INT64_MAX / 2, false},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TenBytes bytes(c.seekable);
    KRecordReader reader(bytes.Stream(), c.body, "KThing");
    EXPECT_EQ(reader.Holds(c.count, 4), c.holds);
    EXPECT_FALSE(reader.Failed()) << "a count is refused by its caller";
  }
  EXPECT_EQ(log_.Lines(), Lines{});
}

// The first failure keeps why, for the user's message: the source ended
// before the field, the count or the chunk (or inside a body that reaches
// past its end), or the bytes were refused where the source had them.
TEST_F(RecordReaderTest, TheFirstFailureTellsWhetherTheSourceEndedFirst) {
  using Failure = KRecordReader::Failure;
  const struct {
    const char* what;
    std::int64_t body;
    bool seekable;
    std::function<bool(KRecordReader&)> read;  // false at the failure
    Failure failure;
    std::int64_t offset;
  } cases[] = {
      {"a field past the source", 100, true,
       [](KRecordReader& r) {
         std::int32_t v = 0;
         return r.Read(v, 1) && r.Read(v, 2) && r.Read(v, 3);
       },
       Failure::SourceEnded, 8},
      {"a field past the body", 6, true,
       [](KRecordReader& r) {
         std::int32_t v = 0;
         return r.Read(v, 1) && r.Read(v, 2);
       },
       Failure::Refused, 4},
      {"a field past a stream that cannot tell its size", 100, false,
       [](KRecordReader& r) {
         std::int32_t v = 0;
         return r.Read(v, 1) && r.Read(v, 2) && r.Read(v, 3);
       },
       Failure::SourceEnded, 12},
      {"a count past the source", 100, true,
       [](KRecordReader& r) { return r.Holds(3, 4) || r.FailCount(3, 4, 1); }, Failure::SourceEnded,
       0},
      {"a count past the body", 6, true,
       [](KRecordReader& r) { return r.Holds(2, 4) || r.FailCount(2, 4, 1); }, Failure::Refused, 0},
      {"a check inside a body cut by the source's end", 100, true,
       [](KRecordReader& r) {
         std::uint16_t v = 0;
         return r.Read(v, 1) && r.Fail(2);
       },
       Failure::SourceEnded, 2},
      {"a check inside a whole body", 10, true,
       [](KRecordReader& r) {
         std::uint16_t v = 0;
         return r.Read(v, 1) && r.Fail(2);
       },
       Failure::Refused, 2},
      {"a chunk past the source", 10, true, [](KRecordReader& r) { return r.EnterChunk(20, 1); },
       Failure::SourceEnded, 0},
      {"a field past its chunk", 10, true,
       [](KRecordReader& r) {
         std::int32_t v = 0;
         return r.EnterChunk(2, 1) && r.Read(v, 2);
       },
       Failure::Refused, 0},
      {"a skip past the source", 100, true, [](KRecordReader& r) { return r.Skip(12, 1); },
       Failure::SourceEnded, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TenBytes bytes(c.seekable);
    KRecordReader reader(bytes.Stream(), c.body, "KThing");
    EXPECT_EQ(reader.FailureKind(), Failure::None);
    EXPECT_FALSE(c.read(reader));
    EXPECT_EQ(reader.FailureKind(), c.failure);
    EXPECT_EQ(reader.FailureOffset(), c.offset);
    // Later failures keep the first one's reason.
    EXPECT_FALSE(reader.Fail(9));
    EXPECT_EQ(reader.FailureKind(), c.failure);
  }
}

// The layouts that check their body only at the end read on as the stream
// has the bytes; closing the body then fails with its own message.
TEST_F(RecordReaderTest, ACheckAtCloseBodyReadsOnAndFailsWhenClosed) {
  std::istringstream in(Bytes({1, 0, 0, 0, 2, 0, 0, 0, 3}));
  KRecordReader reader(in, 6, "KThing", KRecordReader::Bound::AtClose);
  std::int32_t a = 0, b = 0;
  EXPECT_TRUE(reader.Read(a, 1));
  EXPECT_TRUE(reader.Read(b, 2));
  EXPECT_EQ(reader.Remaining(), -2);
  EXPECT_FALSE(reader.Holds(0)) << "nothing fits in a body already overrun";
  EXPECT_FALSE(reader.SkipRest(5));
  EXPECT_EQ(b, 2);
  EXPECT_EQ(log_.Lines(), Lines{"KThing Error during loading file (5)"});

  // A body that ends after its fields skips what is left.
  log_.Clear();
  std::istringstream longer(Bytes({1, 0, 0, 0, 7, 7, 7, 5}));
  KRecordReader closing(longer, 7, "KThing", KRecordReader::Bound::AtClose);
  EXPECT_TRUE(closing.Read(a, 1));
  EXPECT_TRUE(closing.SkipRest(5));
  EXPECT_EQ(longer.get(), 5);
  EXPECT_EQ(closing.Consumed(), 7);
  EXPECT_EQ(log_.Lines(), Lines{});
}

TEST_F(RecordReaderTest, BigEndianOrderTurnsIntegersFloatsAndLengths) {
  const std::string data =
      Bytes({0x12, 0x34, 0x56, 0x78, 0xFF, 0xFE, 0x3F, 0x80, 0, 0, 0, 0, 0, 2, 'h', 'i'});
  for (auto order : {KRecordReader::ByteOrder::LittleEndian, KRecordReader::ByteOrder::BigEndian}) {
    const bool big = order == KRecordReader::ByteOrder::BigEndian;
    SCOPED_TRACE(big ? "big-endian" : "little-endian");
    std::istringstream in(data);
    KRecordReader reader(in, static_cast<std::int64_t>(data.size()), "KThing");
    reader.SetByteOrder(order);
    std::uint32_t word = 0;
    std::int16_t half = 0;
    float value = 0;
    std::string text;
    ASSERT_TRUE(reader.Read(word, 1));
    ASSERT_TRUE(reader.Read(half, 2));
    ASSERT_TRUE(reader.Read(value, 3));
    EXPECT_EQ(word, big ? 0x12345678u : 0x78563412u);
    EXPECT_EQ(half, big ? -2 : -257);
    if (big) {
      EXPECT_EQ(value, 1.0f);
      ASSERT_TRUE(reader.ReadText16(text, 4, 5, "memory"));
      EXPECT_EQ(text, "") << "the length 0 of the big-endian half";
      ASSERT_TRUE(reader.ReadText16(text, 6, 7, "memory"));
      EXPECT_EQ(text, "hi");
    }
  }
  EXPECT_EQ(log_.Lines(), Lines{});
}

// Texts end at their first zero byte; a length the body cannot hold is a
// field that does not fit, and a read against the stream alone refuses the
// lengths it cannot have before allocating anything.
TEST_F(RecordReaderTest, TextsAreBoundedBeforeAnythingIsAllocated) {
  const std::string memory = "KStreamUtils::Load Memory error";
  const struct {
    const char* what;
    std::string data;
    bool body;
    bool read;
    std::string text;
    Lines lines;
    // clang-format off
  } cases[] = {
      {"up to the first zero", Bytes({4, 0, 0, 0, 'a', 0, 'b', 'c'}), true, true, "a", {}},
      {"length past the body", Bytes({9, 0, 0, 0, 'a', 'b', 'c', 'd'}), true, false, "kept",
       {"KThing Error during loading file (2)"}},
      {"0xFFFFFFFF on the stream alone", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 'a'}), false, false, "kept",
       {"KThing Error during loading file (2)", memory}},
      {"long text past the stream's end", Bytes({0, 0, 2, 0, 'a'}), false, false, "kept",
       {"KThing Error during loading file (2)", memory}},
      {"short text cut by the stream", Bytes({3, 0, 0, 0, 'a'}), false, false, "kept",
       {"KThing Error during loading file (2)"}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    log_.Clear();
    std::istringstream in(c.data);
    std::string text = "kept";
    if (c.body) {
      KRecordReader reader(in, 8, "KThing");
      EXPECT_EQ(reader.ReadText(text, 2), c.read);
    } else {
      KRecordReader reader(in, "KThing");
      EXPECT_EQ(reader.ReadText(text, 2), c.read);
    }
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(log_.Lines(), c.lines);
  }

  // The 16-bit texts of the older layouts name the length and the bytes
  // apart.
  log_.Clear();
  std::istringstream in(Bytes({5, 0, 'a', 'b'}));
  KRecordReader reader(in, "KOld::Load");
  std::string text = "kept";
  EXPECT_FALSE(reader.ReadText16(text, 1, 2, "KOld::Load memory error"));
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(log_.Lines(), Lines{"KOld::Load Error during loading file (2)"});
}

// Chunks nest: reads are bounded by the innermost one, leaving a chunk skips
// what it has left, and a chunk larger than what encloses it is refused.
TEST_F(RecordReaderTest, ChunksBoundTheReadsInsideThemAndSkipTheirRest) {
  // body: [chunk of 6: [chunk of 2: AA BB] u32 1] u8 9, then a chunk of 4 in
  // a body that has 1 left.
  std::istringstream in(Bytes({0xAA, 0xBB, 1, 0, 0, 0, 9, 0}));
  KRecordReader reader(in, 8, "KImport");
  ASSERT_TRUE(reader.EnterChunk(6, 1));
  ASSERT_TRUE(reader.EnterChunk(2, 2));
  std::uint8_t first = 0;
  ASSERT_TRUE(reader.Read(first, 3));
  EXPECT_EQ(reader.Remaining(), 1);
  ASSERT_TRUE(reader.LeaveChunk(4));
  EXPECT_EQ(reader.Remaining(), 4);
  std::uint32_t word = 0;
  ASSERT_TRUE(reader.Read(word, 5));
  ASSERT_TRUE(reader.LeaveChunk(6));
  EXPECT_EQ(reader.Remaining(), 2);
  EXPECT_FALSE(reader.LeaveChunk(7)) << "the body is not a chunk";
  std::uint8_t last = 0;
  ASSERT_TRUE(reader.Read(last, 8));
  EXPECT_EQ(first, 0xAA);
  EXPECT_EQ(word, 1u);
  EXPECT_EQ(last, 9);
  EXPECT_FALSE(reader.EnterChunk(4, 9));
  EXPECT_EQ(log_.Lines(), Lines{"KImport Error during loading file (9)"});
}

TEST_F(RecordReaderTest, ValueTypesReadWholeAndOwnChecksFailTheReaderOnce) {
  std::istringstream in(
      Bytes({0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40, 0x56, 0x34, 0x12, 0xAB}));
  KRecordReader reader(in, 16, "KThing");
  KPoint point;
  KColor colour;
  colour.a = 0.0f;
  ASSERT_TRUE(reader.Read(point, 1));
  ASSERT_TRUE(reader.Read(colour, 2));
  EXPECT_EQ(point.x, 1.0f);
  EXPECT_EQ(point.z, 3.0f);
  EXPECT_EQ(colour.ToRGB(), 0x123456);
  EXPECT_EQ(colour.a, 1.0f);

  EXPECT_FALSE(reader.FailFormat("KThing Invalid count %d", -4));
  EXPECT_FALSE(reader.Fail(3));
  EXPECT_EQ(reader.FailureMessage(), "KThing Invalid count -4");
  EXPECT_EQ(log_.Lines(), Lines{"KThing Invalid count -4"});
}

}  // namespace

namespace {

// Over bytes in memory the reader knows what is left, skips only forward to
// an offset inside its bound, and the decoders take fields apart in both
// orders.
TEST_F(RecordReaderTest, MemoryStreamSkipsForwardOnlyAndFieldsDecodeInBothOrders) {
  const unsigned char bytes[] = {0x12, 0x34, 0x56, 0x78, 0x00, 0x00, 0x80, 0x3F, 0xEE};
  KMemoryStream in(bytes, sizeof bytes);
  KRecordReader reader(in, "KImport");
  EXPECT_EQ(reader.Available(), 9);
  ASSERT_TRUE(reader.EnterChunk(8, 1));
  EXPECT_EQ(reader.ChunkDepth(), 1u);
  EXPECT_EQ(reader.BoundEnd(), 8);
  ASSERT_TRUE(reader.SkipTo(4, 2));
  float one = 0;
  ASSERT_TRUE(reader.Read(one, 3));
  EXPECT_EQ(one, 1.0f);
  ASSERT_TRUE(reader.LeaveChunk(4));
  EXPECT_EQ(reader.ChunkDepth(), 0u);
  EXPECT_FALSE(reader.SkipTo(2, 5)) << "behind the reader";
  EXPECT_EQ(log_.Lines(), Lines{"KImport Error during loading file (5)"});

  KMemoryStream again(bytes, sizeof bytes);
  KRecordReader bounded(again, "KImport");
  ASSERT_TRUE(bounded.EnterChunk(4, 1));
  EXPECT_FALSE(bounded.SkipTo(5, 6)) << "past the chunk";

  EXPECT_EQ(LoadLittleU16(bytes), 0x3412u);
  EXPECT_EQ(LoadBigU16(bytes), 0x1234u);
  EXPECT_EQ(LoadLittleU32(bytes), 0x78563412u);
  EXPECT_EQ(LoadBigU32(bytes), 0x12345678u);
  EXPECT_EQ(LoadLittleFloat(bytes + 4), 1.0f);
  const unsigned char big[] = {0x3F, 0x80, 0, 0};
  EXPECT_EQ(LoadBigFloat(big), 1.0f);
}

TEST_F(RecordReaderTest, MemoryStreamSeeksStayInsideItsBytes) {
  const char bytes[] = "abcdef";
  KMemoryStream in(bytes, 6);
  in.seekg(4);
  EXPECT_EQ(in.tellg(), 4);
  char c = 0;
  in.get(c);
  EXPECT_EQ(c, 'e');
  in.seekg(-1, std::ios::beg);
  EXPECT_TRUE(in.fail());
  in.clear();
  in.seekg(7, std::ios::beg);
  EXPECT_TRUE(in.fail());
  in.clear();
  in.seekg(0);
  char all[8] = {};
  in.read(all, 8);
  EXPECT_EQ(in.gcount(), 6);
  EXPECT_EQ(std::string(all), "abcdef");
}

}  // namespace

namespace {

// A run of reads over one source, as a log of what each gave.
// A file of the bytes in the temporary folder, removed when it goes.
struct TempFile {
  explicit TempFile(const std::string& bytes)
      : path((std::filesystem::temp_directory_path() /
              ("ombrisk_recordreader_" + std::to_string(::getpid()) + ".bin"))
                 .string()) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  ~TempFile() { std::filesystem::remove(path); }
  std::string path;
};

std::vector<std::string> ReadThrough(KRecordReader& reader) {
  std::vector<std::string> seen;
  std::int32_t word = 0;
  std::string text;
  const bool fields = reader.Read(word, 1) && reader.ReadText(text, 2);
  seen.push_back((fields ? "fields " : "no fields ") + std::to_string(word) + " " + text);
  const unsigned char* block = reader.Take(3, 3);
  seen.push_back(block != nullptr ? std::string(reinterpret_cast<const char*>(block), 3) : "null");
  seen.push_back(reader.Skip(1, 4) ? "skipped" : "no skip");
  const unsigned char* past = reader.Take(8, 5);
  seen.push_back(past != nullptr ? "past" : "refused");
  seen.push_back(std::to_string(reader.Consumed()) + " " + std::to_string(reader.Remaining()));
  seen.push_back(reader.FailureMessage());
  return seen;
}

}  // namespace

// Over bytes in memory or a regular file a reader reads, bounds, refuses and
// logs exactly as over a stream of the same bytes; Take hands back the bytes
// where they lie in memory and a copy of them from a stream or a file, and
// refuses a block the body or the bytes cannot hold.
TEST_F(RecordReaderTest, MemoryFileAndStreamSourcesReadAlikeAndTakeHandsBackTheBytes) {
  const std::string bytes = Bytes({7, 0, 0, 0, 2, 0, 0, 0, 'h', 'i', 'a', 'b', 'c', 'x', 'y', 'z'});
  const TempFile file(bytes);
  for (std::int64_t body : {std::int64_t{16}, std::int64_t{12}, std::int64_t{40}}) {
    SCOPED_TRACE(body);
    std::istringstream in(bytes);
    KRecordReader fromStream(in, body, "KThing");
    const auto streamed = ReadThrough(fromStream);
    const Lines streamLog = log_.Lines();
    log_.Clear();
    KRecordReader fromMemory(bytes.data(), bytes.size(), body, "KThing");
    EXPECT_EQ(ReadThrough(fromMemory), streamed);
    EXPECT_EQ(log_.Lines(), streamLog);
    log_.Clear();
    KRegularFile opened(file.path);
    ASSERT_TRUE(opened.IsOpen());
    KRecordReader fromFile(opened, body, "KThing");
    EXPECT_EQ(ReadThrough(fromFile), streamed);
    EXPECT_EQ(log_.Lines(), streamLog);
    log_.Clear();
  }

  KRecordReader reader(bytes.data(), bytes.size(), 16, "KThing");
  ASSERT_TRUE(reader.Skip(10, 1));
  const unsigned char* at = reader.Take(3, 2);
  EXPECT_EQ(at, reinterpret_cast<const unsigned char*>(bytes.data()) + 10) << "in place";
  EXPECT_EQ(reader.Take(4, 3), nullptr);
  EXPECT_EQ(reader.FailureMessage(), "KThing Error during loading file (3)");
  EXPECT_EQ(reader.Take(0, 4), nullptr) << "a failed reader takes nothing";

  // A body that claims more than the bytes: checked against them too, at
  // close as well.
  KRecordReader atClose(bytes.data(), 4, 40, "KThing", KRecordReader::Bound::AtClose);
  EXPECT_FALSE(atClose.Holds(5));
  EXPECT_EQ(atClose.Take(6, 1), nullptr);
  EXPECT_TRUE(atClose.Failed());
}

// A file read a block at a time that shrinks under the reader (another
// program writing it) fails at the first block it no longer holds, logged
// once, whatever its size said when it was opened; a skip past its end
// fails too.
TEST_F(RecordReaderTest, AFileThatShrinksWhileItIsReadFailsTheBlockItCut) {
  const TempFile file(std::string(3000, 'b'));
  for (bool take : {true, false}) {
    SCOPED_TRACE(take ? "take" : "skip");
    log_.Clear();
    KRegularFile opened(file.path);
    ASSERT_TRUE(opened.IsOpen());
    KRecordReader reader(opened, opened.Size(), "KThing");
    ASSERT_NE(reader.Take(1000, 1), nullptr);
    std::filesystem::resize_file(file.path, 1500);
    EXPECT_EQ(reader.Available(), 2000) << "what the file held when it was opened";
    if (take)
      EXPECT_EQ(reader.Take(1000, 2), nullptr);
    else
      EXPECT_FALSE(reader.Skip(1000, 2));
    EXPECT_EQ(log_.Lines(), Lines{"KThing Error during loading file (2)"});
    EXPECT_EQ(reader.Take(1, 3), nullptr);
    std::filesystem::resize_file(file.path, 3000);
  }
}
