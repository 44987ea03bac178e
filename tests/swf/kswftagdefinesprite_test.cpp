/*
 * Covers sprites, tags whose body holds an id, a frame count and a timeline of nested tags. Bodies
 * are built by appending whole records, then parsed and either written back for comparison or
 * refused with a checked log. A failure inside a nested sprite is reported from the innermost
 * level outwards, which fixes the order of the logged lines.
 */
#include "swf/kswftagdefinesprite.h"

#include "swf/kswftagplaceobject2.h"
#include "swftestsupport.h"

namespace {

using swftest::Bytes;
using swftest::ParseRecord;
using swftest::Record;
using swftest::WriteRecord;

class SpriteTest : public swftest::SwfTest {};

TEST_F(SpriteTest, NestedTimelineRoundTrips) {
  Bytes body = {0x0A, 0x00, 0x02, 0x00};
  // Flags 0x06 announce a character id and a matrix: depth 1, character 3 and a one-byte matrix
  // follow. The timeline has one show-frame record against a frame count of 2, so the count is
  // kept as read, not derived from the tags.
  swftest::Append(body, Record(26, {0x06, 0x01, 0x00, 0x03, 0x00, 0x00}));
  swftest::Append(body, Record(1, {}));
  swftest::Append(body, Record(99, Bytes(70, 1)));
  swftest::Append(body, Record(0, {}));
  auto tag = ParseRecord(Record(39, body));
  ASSERT_TRUE(tag);
  auto& sprite = dynamic_cast<KSWFTagDefineSprite&>(*tag);
  EXPECT_EQ(sprite.spriteId, 10);
  EXPECT_EQ(sprite.frameCount, 2);
  ASSERT_EQ(sprite.tags.size(), 4u);
  auto* place = dynamic_cast<KSWFTagPlaceObject2*>(sprite.tags[0].get());
  ASSERT_NE(place, nullptr);
  EXPECT_EQ(place->characterId, 3);
  EXPECT_EQ(sprite.tags[3]->GetCode(), 0);
  EXPECT_EQ(WriteRecord(sprite), Record(39, body));

  // An empty timeline is four bytes; a long header stays long.
  for (bool loadedLong : {false, true}) {
    Bytes record = Record(39, {0x01, 0x00, 0x01, 0x00}, loadedLong);
    auto empty = ParseRecord(record);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(dynamic_cast<KSWFTagDefineSprite&>(*empty).tags.empty());
    EXPECT_EQ(WriteRecord(*empty), record);
  }
}

TEST_F(SpriteTest, BrokenTimelinesFailWithTheirMessage) {
  Bytes tooLong = {1, 0, 1, 0};
  swftest::Append(tooLong, {0x05, 0x00, 1, 2});  // claims 5 bytes, holds 2
  Bytes halfWord = {1, 0, 1, 0, 0x40};
  // The word 0x007F is code 1 with length 63, the mark of a long header, so four length bytes are
  // due and only one is there.
  Bytes halfSize = {1, 0, 1, 0, 0x7F, 0x00, 0x01};
  struct Case {
    const char* what;
    Bytes body;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"no id", {1}, {"KSWFTagDefineSprite::Create get sprite ID error"}},
      {"no frame count", {1, 0, 1}, {"KSWFTagDefineSprite::Create get frame count error"}},
      {"nested tag too long", tooLong, {"KSWFTagDefineSprite::Create TAG create error"}},
      {"half a header word", halfWord, {"KSWFTagDefineSprite::Create Get TAG name error"}},
      {"half a length", halfSize, {"KSWFTagDefineSprite::Create Get TAG size error"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearLog();
    EXPECT_FALSE(ParseRecord(Record(39, c.body)));
    EXPECT_EQ(Log(), c.log);
  }
}

TEST_F(SpriteTest, DeepNestingIsRefused) {
  auto nest = [](int levels) {
    // Starts from a two-byte end tag and wraps it outwards, each level adding an id, a frame count
    // and a header. The tenth sprite body is 60 bytes and the eleventh 66, so the deeper levels
    // need long headers and both forms are round-tripped.
    Bytes record = Record(0, {});
    for (int i = 0; i < levels; i++) {
      Bytes body = {1, 0, 1, 0};
      swftest::Append(body, record);
      record = Record(39, body);
    }
    return record;
  };
  auto fine = ParseRecord(nest(KSWFTagDefineSprite::MaxNesting));
  ASSERT_TRUE(fine);
  EXPECT_EQ(WriteRecord(*fine), nest(KSWFTagDefineSprite::MaxNesting));
  EXPECT_TRUE(Log().empty());

  // Far deeper than the limit: refused cleanly, and inside a movie the load
  // fails.
  Bytes deep = nest(500);
  EXPECT_FALSE(ParseRecord(deep));
  std::vector<std::string> log = Log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "KSWFTagDefineSprite::Create sprites nested too deep");
  KSWF movie;
  Bytes file = swftest::FwsMovie(swftest::MovieBody(deep));
  EXPECT_FALSE(movie.LoadFromMemory(file.data(), static_cast<std::uint32_t>(file.size())));
}

}  // namespace
