/*
 * Pins down the byte format, the counting and the failure behaviour of the KStreamUtils
 * primitives. Values go through Save into a string stream, a KCountingStream or a sink with
 * limited room, and come back through Load from streams that can seek and from one-way ones. The
 * caller's counter adds up field sizes along the way, and a captured log shows which message a
 * failure produced. In address sanitizer builds a malloc hook also records the largest allocation,
 * so that a false length in the input can be seen to cost no memory.
 */
#include "core/kstreamutils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "core/kcolor.h"
#include "core/kpoint.h"
#include "core/kuvcoordinates.h"
#include "core/kvector.h"
#include "streamtestsupport.h"
#include "support/logcapture.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
// The check for __has_feature stands in an #if of its own because a preprocessor without it could
// not parse the call inside a joint condition.
#define KSTREAM_TEST_TRACKS_ALLOCATIONS 1
#endif
#endif

namespace {

using Lines = std::vector<std::string>;

// An output stream that takes only so many bytes, like a full disk.
class LimitedSink : public std::streambuf {
 public:
  explicit LimitedSink(std::size_t capacity) : capacity_(capacity) {}
  const std::string& Written() const { return written_; }

 protected:
  // No put area is set, so every byte written to the stream arrives here one at a time and the
  // limit holds to the exact byte.
  int_type overflow(int_type c) override {
    // An eof argument carries no character to store, so it is answered with success and takes no
    // room.
    if (traits_type::eq_int_type(c, traits_type::eof())) {
      return traits_type::not_eof(c);
    }
    if (written_.size() >= capacity_) {
      // Returning eof makes the ostream set badbit, while the bytes taken so far stay in written_.
      return traits_type::eof();
    }
    written_.push_back(traits_type::to_char_type(c));
    return c;
  }

 private:
  std::size_t capacity_;
  std::string written_;
};

// The largest single allocation made while one is watched (sanitizer builds).
std::atomic<std::size_t> g_largestAllocation{0};
// The hooks stay installed once set, so this flag limits the record to the lifetime of an
// AllocationWatch.
std::atomic<bool> g_watching{false};

#ifdef KSTREAM_TEST_TRACKS_ALLOCATIONS
void OnMalloc(const volatile void*, std::size_t size) {
  if (g_watching.load()) {
    std::size_t seen = g_largestAllocation.load();
    // A failed exchange reloads seen with the current record, so the loop ends either when size is
    // stored or when another thread has stored something at least as large.
    while (size > seen && !g_largestAllocation.compare_exchange_weak(seen, size)) {
    }
  }
}
// The hooks are installed as a pair, so a free hook is passed although frees don't matter here.
void OnFree(const volatile void*) {}
#endif

class AllocationWatch {
 public:
  AllocationWatch() {
#ifdef KSTREAM_TEST_TRACKS_ALLOCATIONS
    // The static makes the installation happen once per process, however many watches are made; a
    // second one would add the hooks again.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    (void)installed;
#endif
    // Reset before watching starts, so that an allocation in between can't be lost from the new
    // record or left over from the old one. Watches share these globals, so they must not overlap.
    g_largestAllocation = 0;
    g_watching = true;
  }
  ~AllocationWatch() { g_watching = false; }
  // Without the hooks nothing raises the value and this gives 0, so an upper bound on it measures
  // something only in address sanitizer builds.
  std::size_t Largest() const { return g_largestAllocation.load(); }
};

class StreamUtilsTest : public ::testing::Test {
 protected:
  // A fresh fixture is made for each test, so a test sees just the lines logged during its own
  // run.
  LogCapture log_;
};

// Exact, component by component.
template <typename T>
bool Same(const T& a, const T& b) {
  // Serves the scalars and strings; for the four value types below the plain overloads win over
  // the template.
  return a == b;
}
bool Same(const KPoint& a, const KPoint& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool Same(const KVector& a, const KVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool Same(const KUVCoordinates& a, const KUVCoordinates& b) { return a.u == b.u && a.v == b.v; }
bool Same(const KColor& a, const KColor& b) {
  // Alpha is compared too, so a colour passes a round trip only if it comes back with the alpha it
  // had.
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Saves the value, checks the bytes and the count, checks that a measuring
// run counts the same and writes nothing, then reads the bytes back.
template <typename T>
void ExpectRoundTrip(const T& value, const std::string& bytes) {
  std::ostringstream out(std::ios::binary);
  int counter = 0;
  ASSERT_TRUE(KStreamUtils::Save(out, counter, value, "save"));
  EXPECT_EQ(out.str(), bytes);
  EXPECT_EQ(counter, static_cast<int>(bytes.size()));

  KCountingStream counted;
  int measured = 0;
  EXPECT_TRUE(KStreamUtils::Save(counted, measured, value, "save"));
  EXPECT_EQ(measured, counter);
  // Zero dropped bytes means that Save recognised the counting stream and sent it nothing, rather
  // than sending bytes that were thrown away.
  EXPECT_EQ(counted.Dropped(), 0u);

  // The extra bytes let a reader that takes too much succeed, so that the position check at the
  // end can catch it.
  std::istringstream in(bytes + "tail", std::ios::binary);
  int read = 0;
  T back{};
  ASSERT_TRUE(KStreamUtils::Load(in, read, back, "load"));
  EXPECT_TRUE(Same(back, value));
  EXPECT_EQ(read, static_cast<int>(bytes.size()));
  EXPECT_EQ(in.tellg(), static_cast<std::streamoff>(bytes.size()));
}

TEST_F(StreamUtilsTest, ScalarsAndStringsHaveTheirExactBytes) {
  {
    SCOPED_TRACE("bool");
    ExpectRoundTrip(true, Bytes({0x01}));
    ExpectRoundTrip(false, Bytes({0x00}));
  }
  {
    SCOPED_TRACE("int");
    // Integers are stored in four bytes, lowest first: -2 is 0xFFFFFFFE and begins with FE.
    ExpectRoundTrip(-2, Bytes({0xFE, 0xFF, 0xFF, 0xFF}));
    ExpectRoundTrip(0x12345678, Bytes({0x78, 0x56, 0x34, 0x12}));
    ExpectRoundTrip(INT_MIN, Bytes({0x00, 0x00, 0x00, 0x80}));
  }
  {
    SCOPED_TRACE("unsigned");
    ExpectRoundTrip(0xFFFFFFFEu, Bytes({0xFE, 0xFF, 0xFF, 0xFF}));
    ExpectRoundTrip(7u, Bytes({0x07, 0x00, 0x00, 0x00}));
  }
  {
    SCOPED_TRACE("float");
    ExpectRoundTrip(1.0f, Bytes({0x00, 0x00, 0x80, 0x3F}));
    ExpectRoundTrip(-2.5f, Bytes({0x00, 0x00, 0x20, 0xC0}));
    // 0.1f has the bit pattern 0x3DCCCCCD, so a float that passed through text or a rounding step
    // would not give these bytes.
    ExpectRoundTrip(0.1f, Bytes({0xCD, 0xCC, 0xCC, 0x3D}));
  }
  {
    SCOPED_TRACE("string");
    // A string is its length as a four byte integer followed by the characters, with no closing
    // zero.
    ExpectRoundTrip(std::string("abc"), Bytes({0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c'}));
    ExpectRoundTrip(std::string(), Bytes({0x00, 0x00, 0x00, 0x00}));
    std::string long_text(300, 'x');
    // A length over 255 shows the byte order of the prefix: 300 is 0x12C, stored as 2C 01 00 00.
    ExpectRoundTrip(long_text, Bytes({0x2C, 0x01, 0x00, 0x00}) + long_text);
  }
  EXPECT_EQ(log_.Lines(), Lines{});
}

TEST_F(StreamUtilsTest, ValueTypesHaveTheirExactBytes) {
  {
    SCOPED_TRACE("KPoint");
    ExpectRoundTrip(KPoint(1.0f, -2.0f, 0.5f), Bytes({0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00,
                                                      0xC0, 0x00, 0x00, 0x00, 0x3F}));
  }
  {
    SCOPED_TRACE("KVector");
    ExpectRoundTrip(KVector(0.0f, 1.0f, -1.0f), Bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80,
                                                       0x3F, 0x00, 0x00, 0x80, 0xBF}));
  }
  {
    SCOPED_TRACE("KUVCoordinates");
    ExpectRoundTrip(KUVCoordinates(0.25f, 1.0f),
                    Bytes({0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x80, 0x3F}));
  }
  {
    SCOPED_TRACE("KColor");
    ExpectRoundTrip(KColor(0x123456), Bytes({0x56, 0x34, 0x12, 0x00}));
  }
  EXPECT_EQ(log_.Lines(), Lines{});
}

TEST_F(StreamUtilsTest, ColourDropsAlphaAndReadsBackOpaque) {
  KColor colour(1.0f, 0.5f, 0.0f);
  colour.a = 0.3f;
  std::ostringstream out(std::ios::binary);
  int counter = 0;
  ASSERT_TRUE(KStreamUtils::Save(out, counter, colour, "save"));
  // The stored int is 0x00FF7F00: blue lies in the lowest byte, then green, then red. Green 0.5
  // gives 127.5, which is cut to 127 or 7F, and the alpha of 0.3 leaves no trace.
  EXPECT_EQ(out.str(), Bytes({0x00, 0x7F, 0xFF, 0x00}));
  EXPECT_EQ(counter, 4);

  // The top byte of the stored int is ignored.
  std::istringstream in(out.str() + Bytes({0x00, 0x7F, 0xFF, 0xAB}), std::ios::binary);
  for (int i = 0; i < 2; ++i) {
    KColor back(0.2f, 0.2f, 0.2f);
    // Starts transparent so that the comparison below shows Load setting alpha, not leaving it as
    // it was.
    back.a = 0.0f;
    ASSERT_TRUE(KStreamUtils::Load(in, counter, back, "load"));
    EXPECT_TRUE(Same(back, KColor(1.0f, 127.0f / 255.0f, 0.0f)));
  }
}

TEST_F(StreamUtilsTest, ShortValueIsCountedWholeAndWrittenOnlyAsFarAsItWasRead) {
  // Nine bytes hold two whole floats and one byte of the third, so x and y are replaced and z
  // keeps its 7. The counter still moves by the full 12.
  std::istringstream in(Bytes({0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00}),
                        std::ios::binary);
  int counter = 0;
  KPoint p(7.0f, 7.0f, 7.0f);
  EXPECT_FALSE(KStreamUtils::Load(in, counter, p, "KCamera Error during loading file (5)"));
  EXPECT_TRUE(Same(p, KPoint(1.0f, 2.0f, 7.0f)));
  EXPECT_EQ(counter, 12);
  EXPECT_EQ(log_.Lines(), Lines{"KCamera Error during loading file (5)"});
}

TEST_F(StreamUtilsTest, RawBlocksAreCopiedAsTheyLieInMemory) {
  const unsigned char data[5] = {0x00, 0xFF, 0x10, 0x80, 0x7F};
  std::ostringstream out(std::ios::binary);
  // Starting at 3 shows that Save adds to the counter instead of setting it: 3 + 5 = 8.
  int counter = 3;
  ASSERT_TRUE(KStreamUtils::Save(out, counter, data, 5, "save"));
  EXPECT_EQ(out.str(), Bytes({0x00, 0xFF, 0x10, 0x80, 0x7F}));
  EXPECT_EQ(counter, 8);

  std::istringstream in(out.str(), std::ios::binary);
  unsigned char back[5] = {};
  int read = 0;
  ASSERT_TRUE(KStreamUtils::Load(in, read, back, 5, "load"));
  EXPECT_EQ(std::memcmp(back, data, 5), 0);
  EXPECT_EQ(read, 5);

  // A negative size is refused on both sides and not counted.
  counter = 0;
  EXPECT_FALSE(KStreamUtils::Save(out, counter, data, -1, "KRaw Error during saving file (1)"));
  EXPECT_FALSE(KStreamUtils::Load(in, counter, back, -1, "KRaw Error during loading file (1)"));
  EXPECT_EQ(counter, 0);
  EXPECT_EQ(log_.Lines(),
            (Lines{"KRaw Error during saving file (1)", "KRaw Error during loading file (1)"}));
}

TEST_F(StreamUtilsTest, OnlyTheByteOneReadsAsTrue) {
  // 0x81 and 0xFF have their lowest bit set and still read as false, so the reader must compare
  // the whole byte with 1, not test a bit or for nonzero.
  const struct {
    int byte;
    bool value;
  } cases[] = {{0x00, false}, {0x01, true}, {0x02, false}, {0x81, false}, {0xFF, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.byte);
    std::istringstream in(Bytes({c.byte}), std::ios::binary);
    int counter = 0;
    // Starts as the opposite of the expected value, so a Load that left it alone would fail.
    bool value = !c.value;
    ASSERT_TRUE(KStreamUtils::Load(in, counter, value, "load"));
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(counter, 1);
  }
}

TEST_F(StreamUtilsTest, StringReaderStopsAtTheFirstZeroButConsumesEveryByte) {
  for (bool seekable : {true, false}) {
    SCOPED_TRACE(seekable ? "seekable" : "one-way");
    // The length 5 covers a, b, the zero, c and d. The text ends at the zero, but all five bytes
    // are consumed, so the counter is 4 + 5 = 9 and e comes next.
    const std::string data = Bytes({0x05, 0x00, 0x00, 0x00, 'a', 'b', 0x00, 'c', 'd', 'e'});
    OneWayBuffer oneWay(data);
    std::istringstream file(data, std::ios::binary);
    std::istream oneWayStream(&oneWay);
    std::istream& in = seekable ? static_cast<std::istream&>(file) : oneWayStream;
    int counter = 0;
    std::string text = "old";
    ASSERT_TRUE(KStreamUtils::Load(in, counter, text, "load"));
    EXPECT_EQ(text, "ab");
    EXPECT_EQ(counter, 9);
    EXPECT_EQ(in.get(), 'e');
  }
}

// Long texts take the paths that ask the stream for its size or read it in
// pieces; the result must be the same.
TEST_F(StreamUtilsTest, LongStringReadsTheSameOnEveryStream) {
  std::string body(200000, 'x');
  body[150000] = '\0';
  // The prefix is 0x00030D40, which is 200000. The zero at 150000 cuts the text there, while the
  // counter still reaches 4 + 200000.
  const std::string data = Bytes({0x40, 0x0D, 0x03, 0x00}) + body + "e";
  for (bool seekable : {true, false}) {
    SCOPED_TRACE(seekable ? "seekable" : "one-way");
    OneWayBuffer oneWay(data);
    std::istringstream file(data, std::ios::binary);
    std::istream oneWayStream(&oneWay);
    std::istream& in = seekable ? static_cast<std::istream&>(file) : oneWayStream;
    int counter = 0;
    std::string text;
    ASSERT_TRUE(KStreamUtils::Load(in, counter, text, "load"));
    EXPECT_EQ(text, std::string(150000, 'x'));
    EXPECT_EQ(counter, 200004);
    EXPECT_EQ(in.get(), 'e');
  }
  EXPECT_EQ(log_.Lines(), Lines{});
}

// A whole record of every kind of field: count-only mode must count exactly
// what the real run writes, field for field.
bool SaveRecord(std::ostream& out, int& counter) {
  const char raw[3] = {1, 2, 3};
  // The && chain stops at the first field that fails, so a failed record logs one message and its
  // counter ends with that field.
  return KStreamUtils::Save(out, counter, true, "KRecord Error during saving file (1)") &&
         KStreamUtils::Save(out, counter, -7, "KRecord Error during saving file (2)") &&
         KStreamUtils::Save(out, counter, 9u, "KRecord Error during saving file (3)") &&
         KStreamUtils::Save(out, counter, 0.5f, "KRecord Error during saving file (4)") &&
         KStreamUtils::Save(out, counter, std::string("hello"),
                            "KRecord Error during saving file (5)") &&
         KStreamUtils::Save(out, counter, std::string(), "KRecord Error during saving file (6)") &&
         KStreamUtils::Save(out, counter, raw, 3, "KRecord Error during saving file (7)") &&
         KStreamUtils::Save(out, counter, KPoint(1, 2, 3),
                            "KRecord Error during saving file (8)") &&
         KStreamUtils::Save(out, counter, KVector(1, 2, 3),
                            "KRecord Error during saving file (9)") &&
         KStreamUtils::Save(out, counter, KUVCoordinates(1, 2),
                            "KRecord Error during saving file (10)") &&
         KStreamUtils::Save(out, counter, KColor(1, 0, 0), "KRecord Error during saving file (11)");
}

// Measuring is a property of the output, not a mode: a real output
// written while a measuring run is under way gets its bytes.
TEST_F(StreamUtilsTest, CountingStreamCountsWhatTheRealRunWrites) {
  KCountingStream measured;
  int size = 0;
  ASSERT_TRUE(SaveRecord(measured, size));
  EXPECT_EQ(measured.Dropped(), 0u);
  EXPECT_TRUE(KStreamUtils::IsCountOnly(measured));

  std::ostringstream out(std::ios::binary);
  EXPECT_FALSE(KStreamUtils::IsCountOnly(out));
  int written = 0;
  ASSERT_TRUE(SaveRecord(out, written));
  EXPECT_EQ(written, size);
  EXPECT_EQ(static_cast<int>(out.str().size()), size);
  // The 9 is the four byte length plus "hello", and the 4 after it is the empty string's length
  // alone; the sum is 65.
  EXPECT_EQ(size, 1 + 4 + 4 + 4 + 9 + 4 + 3 + 12 + 12 + 8 + 4);

  // Fields of the two runs in turn.
  std::ostringstream mixed(std::ios::binary);
  int real = 0;
  int counted = 0;
  // Taking turns would show any counting state shared between the streams: the real output would
  // lose fields or the counts would mix.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(KStreamUtils::Save(measured, counted, i, "save"));
    ASSERT_TRUE(KStreamUtils::Save(mixed, real, i, "save"));
  }
  EXPECT_EQ(mixed.str(), Bytes({0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}));
  EXPECT_EQ(counted, 12);
  // What reaches a counting stream outside the primitives is dropped.
  measured << "abc";
  EXPECT_EQ(measured.Dropped(), 3u);
}

TEST_F(StreamUtilsTest, FullDiskFailsWithTheFieldsMessageAndStaysFailed) {
  // Room for six bytes ends inside the third field: 1 + 4 leaves one byte for the four of 9u.
  LimitedSink sink(6);
  std::ostream out(&sink);
  int counter = 0;
  EXPECT_FALSE(SaveRecord(out, counter));
  // true (1 byte) and -7 (4 bytes) fit; 9u finds one byte of room left.
  EXPECT_EQ(sink.Written(), Bytes({0x01, 0xF9, 0xFF, 0xFF, 0xFF, 0x09}));
  // The field that failed is counted whole, 1 + 4 + 4, though just six bytes reached the sink.
  EXPECT_EQ(counter, 9);
  // Every later field fails and logs too.
  EXPECT_FALSE(KStreamUtils::Save(out, counter, 1.0f, "KRecord Error during saving file (20)"));
  EXPECT_FALSE(
      KStreamUtils::Save(out, counter, std::string("x"), "KRecord Error during saving file (21)"));
  EXPECT_FALSE(KStreamUtils::Save(out, counter, KPoint(), "KRecord Error during saving file (22)"));
  // Fields sent to the failed stream are still counted: 4 for the float, 4 + 1 for "x" and 12 for
  // the point.
  EXPECT_EQ(counter, 9 + 4 + 5 + 12);
  EXPECT_EQ(
      log_.Lines(),
      (Lines{"KRecord Error during saving file (3)", "KRecord Error during saving file (20)",
             "KRecord Error during saving file (21)", "KRecord Error during saving file (22)"}));
}

TEST_F(StreamUtilsTest, PercentSignsInAMessageAreLoggedAsTheyAre) {
  std::ostringstream out;
  // A stream that is already bad makes the save fail at once, so the message is logged without any
  // need for a full sink.
  out.setstate(std::ios::badbit);
  int counter = 0;
  EXPECT_FALSE(KStreamUtils::Save(out, counter, 1, "KOdd 100% %s %n (1)"));
  EXPECT_EQ(log_.Lines(), Lines{"KOdd 100% %s %n (1)"});
}

// Input that ends early or lies about its length: every reader fails with
// the caller's message, and no reader allocates for a length it cannot fill.
TEST_F(StreamUtilsTest, HostileInputFailsWithTheMessageAndAllocatesNothingLarge) {
  const std::string msg = "KGeometryResource Error during loading file (4)";
  // Logged after the caller's message when a string's length is refused before its text is read.
  const std::string memory = "KStreamUtils::Load Memory error";
  enum Kind { kInt, kUnsigned, kFloat, kBool, kString, kRaw };
  const struct {
    const char* name;
    Kind kind;
    std::string data;
    bool seekable;
    // Shows how far the reader got. A refused length leaves 4, the prefix alone, while a text that
    // was tried and ran short is counted in full: 4 + 3 = 7 for the short string.
    int counter;
    Lines lines;
    // clang-format off
  } cases[] = {
      {"int of 3 bytes", kInt, Bytes({1, 2, 3}), true, 4, {msg}},
      {"unsigned of 3 bytes", kUnsigned, Bytes({1, 2, 3}), true, 4, {msg}},
      {"float of 1 byte", kFloat, Bytes({1}), true, 4, {msg}},
      {"bool of no byte", kBool, "", true, 1, {msg}},
      {"raw block past the end", kRaw, Bytes({1, 2, 3}), true, 8, {msg}},
      {"string length of 2 bytes", kString, Bytes({1, 0}), true, 4, {msg}},
      {"string length 0xFFFFFFFF", kString, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'}), true, 4, {msg, memory}},
      {"string length 0xFFFFFFFF, one-way", kString, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 'a'}), false, 4,
       {msg, memory}},
      {"string length past the end", kString, Bytes({0x00, 0x00, 0x00, 0x40, 'a', 'b'}), true, 4, {msg, memory}},
      {"long string one byte short", kString, Bytes({0x01, 0x00, 0x01, 0x00}) + std::string(0x10000, 'a'), true,
       4, {msg, memory}},
      // A short text is read as it comes and fails as a short read.
      {"short string one byte short", kString, Bytes({0x03, 0x00, 0x00, 0x00, 'a', 'b'}), true, 7, {msg}},
      {"short string one byte short, one-way", kString, Bytes({0x03, 0x00, 0x00, 0x00, 'a', 'b'}), false, 7,
       {msg}},
      // Without a size to compare with, the text is read in bounded pieces
      // until the bytes run out.
      {"string length past the end, one-way", kString, Bytes({0x00, 0x00, 0x00, 0x40, 'a', 'b'}), false,
       4 + 0x40000000, {msg}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share the fixture's log, so it is emptied before each to keep the expected lines
    // separate.
    log_.Clear();
    OneWayBuffer oneWay(c.data);
    std::istringstream file(c.data, std::ios::binary);
    std::istream oneWayStream(&oneWay);
    std::istream& in = c.seekable ? static_cast<std::istream&>(file) : oneWayStream;
    int counter = 0;
    // Made after the streams, so that their copies of the input don't enter the record, and alive
    // until the end of the pass, so that it covers the Load.
    AllocationWatch watch;
    // Starts true so that the check after the switch fails if no case ran a Load.
    bool ok = true;
    switch (c.kind) {
      case kInt: {
        int v = 5;
        ok = KStreamUtils::Load(in, counter, v, msg.c_str());
        break;
      }
      case kUnsigned: {
        unsigned v = 5;
        ok = KStreamUtils::Load(in, counter, v, msg.c_str());
        break;
      }
      case kFloat: {
        float v = 5;
        ok = KStreamUtils::Load(in, counter, v, msg.c_str());
        break;
      }
      case kBool: {
        bool v = true;
        ok = KStreamUtils::Load(in, counter, v, msg.c_str());
        break;
      }
      case kRaw: {
        char v[8];
        ok = KStreamUtils::Load(in, counter, v, 8, msg.c_str());
        break;
      }
      case kString: {
        std::string v = "kept";
        ok = KStreamUtils::Load(in, counter, v, msg.c_str());
        // A failed string load must leave the caller's text as it was, also when part of the new
        // text had already been read.
        EXPECT_EQ(v, "kept");
        break;
      }
    }
    EXPECT_FALSE(ok);
    // The limit leaves room for bounded pieces and log text but lies far below the 0x40000000
    // bytes, 1 GiB, that some inputs claim.
    EXPECT_LT(watch.Largest(), 256u * 1024u);
    EXPECT_EQ(counter, c.counter);
    EXPECT_EQ(log_.Lines(), c.lines);
  }
}

TEST_F(StreamUtilsTest, MemoryPathReadsNothingPastTheLength) {
  // The prefix is 0x00100000, about a million, with four bytes behind it, so the length is refused
  // against the size of the stream.
  std::istringstream in(Bytes({0x00, 0x00, 0x10, 0x00, 0x2A, 0x00, 0x00, 0x00}), std::ios::binary);
  int counter = 0;
  std::string text;
  EXPECT_FALSE(KStreamUtils::Load(in, counter, text, "load"));
  // tellg gives -1 on a failed stream, so 4 shows both that the stream is still good and that it
  // stands right behind the length. The next Load can therefore read 2A 00 00 00 as 42.
  EXPECT_EQ(in.tellg(), 4);
  int next = 0;
  EXPECT_TRUE(KStreamUtils::Load(in, counter, next, "load"));
  EXPECT_EQ(next, 42);
}

TEST_F(StreamUtilsTest, FailedStreamFailsEveryLaterRead) {
  std::istringstream in(Bytes({1, 2}), std::ios::binary);
  int counter = 0;
  int a = 0;
  EXPECT_FALSE(KStreamUtils::Load(in, counter, a, "KTrack Error during loading file (1)"));
  bool b = false;
  EXPECT_FALSE(KStreamUtils::Load(in, counter, b, "KTrack Error during loading file (2)"));
  EXPECT_EQ(log_.Lines(), (Lines{"KTrack Error during loading file (1)",
                                 "KTrack Error during loading file (2)"}));
  // The short int counts 4 and the bool 1, although the stream held two bytes and the bool was
  // tried on a stream that had already failed.
  EXPECT_EQ(counter, 5);
}

TEST_F(StreamUtilsTest, SkipDropsBytesWithoutCountingThem) {
  for (bool seekable : {true, false}) {
    SCOPED_TRACE(seekable ? "seekable" : "one-way");
    log_.Clear();
    const std::string data = Bytes({1, 2, 3, 4, 5, 6});
    OneWayBuffer oneWay(data);
    std::istringstream file(data, std::ios::binary);
    std::istream oneWayStream(&oneWay);
    std::istream& in = seekable ? static_cast<std::istream&>(file) : oneWayStream;
    EXPECT_TRUE(KStreamUtils::Skip(in, 0, "skip"));
    EXPECT_TRUE(KStreamUtils::Skip(in, 3, "skip"));
    EXPECT_EQ(in.get(), 4);
    // Two bytes are left after the get, so skipping three must fail on both kinds of stream, and
    // the stream must end up failed so that later reads fail too.
    EXPECT_FALSE(KStreamUtils::Skip(in, 3, "KScene Error during loading file (12)"));
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(log_.Lines(), Lines{"KScene Error during loading file (12)"});
  }
}

}  // namespace

// The sources compiled after this one in its batch must not see it.
#undef KSTREAM_TEST_TRACKS_ALLOCATIONS
