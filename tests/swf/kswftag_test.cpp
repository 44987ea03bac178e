/*
 * Checks how single tags are read from record bytes and written back, mostly by parsing a built
 * record, looking at the tag's fields and comparing the rewritten record with the expected one.
 * Two header rules are held apart: some classes choose the short or long header again from the
 * body's size, while plain tags keep the form they came with. Malformed bodies have to give a null
 * tag, and a length beyond the stream has to leave the tag's body empty and the stream unmoved.
 */
#include "swf/kswftag.h"

#include "swf/kswftagdefinebinarydata.h"
#include "swf/kswftagdefinebitsjpeg2.h"
#include "swf/kswftagsetbackgroundcolor.h"
#include "swf/kswftagsymbolclass.h"
#include "swftestsupport.h"

namespace {

using swftest::Bytes;
using swftest::ParseRecord;
using swftest::Record;
using swftest::WriteRecord;

class TagTest : public swftest::SwfTest {};

// A data tag body of `size` bytes for each class that re-decides the header
// form.
Bytes BodyOf(int code, size_t size) {
  // The size must be at least 5, four fixed bytes and the terminator: for size 8 the symbol body
  // is count 1, id 5, "CCC" and a zero. In the other branch the bytes after the first stay 0
  // because tag 87 writes its reserved word as 0, so other values would not come back the same.
  Bytes body;
  if (code == 76) {  // one symbol whose name fills the rest
    body = {1, 0, 5, 0};
    body.resize(size - 1, 'C');
    body.push_back(0);
  } else {
    body.assign(size, 0);
    body[0] = 7;
  }
  return body;
}

TEST_F(TagTest, DataTagsReDecideTheHeaderForm) {
  for (int code : {21, 76, 87}) {
    // 62 is the largest length the header's six bits can hold; 63 there announces a separate
    // four-byte length, so these two sizes sit on either side of the switch.
    for (size_t size : {size_t(8), size_t(62), size_t(63), size_t(300)}) {
      for (bool loadedLong : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << "code " << code << " size " << size << " long " << loadedLong);
        Bytes body = BodyOf(code, size);
        std::unique_ptr<KSWFTag> tag = ParseRecord(Record(code, body, loadedLong));
        ASSERT_TRUE(tag);
        // Record with false still gives the long header from 63 bytes up, so a 62-byte body loaded
        // long must come back short, and a 300-byte one stays long.
        EXPECT_EQ(WriteRecord(*tag), Record(code, body, false));
        EXPECT_EQ(tag->IsLongForm(), size >= 63);
      }
    }
  }
}

TEST_F(TagTest, PlainTagsKeepTheirBytesAndForm) {
  for (bool loadedLong : {false, true}) {
    for (const Bytes& body : {Bytes{}, Bytes{1, 2, 3}, Bytes(100, 9)}) {
      Bytes record = Record(86, body, loadedLong);
      std::unique_ptr<KSWFTag> tag = ParseRecord(record);
      ASSERT_TRUE(tag);
      EXPECT_EQ(WriteRecord(*tag), record);
    }
  }
  // An empty tag is its two-byte header alone.
  std::unique_ptr<KSWFTag> end = ParseRecord(Record(0, {}));
  ASSERT_TRUE(end);
  EXPECT_EQ(end->GetSize(), 2u);
}

TEST_F(TagTest, BodyLongerThanTheReaderFailsBeforeAllocating) {
  KSWFRAWData s;
  ASSERT_TRUE(s.Create(10));
  // The stream is shared with the create after the loop: a refusal that moved the position would
  // make the exact fit of 10 bytes fail too.
  for (std::uint32_t length : {11u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    KSWFTag tag;
    EXPECT_FALSE(tag.Create(5, length, true, s));
    EXPECT_EQ(tag.GetBodySize(), 0u);
    EXPECT_EQ(s.GetPosition(), 0u);
  }
  KSWFTag tag;
  EXPECT_TRUE(tag.Create(5, 10, true, s));
  EXPECT_EQ(s.GetPosition(), 10u);
}

TEST_F(TagTest, DataTagFields) {
  auto binary = ParseRecord(Record(87, {3, 1, 0, 0, 0, 0, 'a', 'b'}));
  ASSERT_TRUE(binary);
  auto& b = dynamic_cast<KSWFTagDefineBinaryData&>(*binary);
  EXPECT_EQ(b.characterId, 0x0103);
  EXPECT_EQ(b.data, (Bytes{'a', 'b'}));
  // The reserved word is written as 0; empty data is allowed, five bytes are
  // too few.
  EXPECT_EQ(WriteRecord(b), Record(87, {3, 1, 0, 0, 0, 0, 'a', 'b'}));
  auto empty = ParseRecord(Record(87, {1, 0, 9, 9, 9, 9}));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(dynamic_cast<KSWFTagDefineBinaryData&>(*empty).data.empty());
  EXPECT_EQ(WriteRecord(*empty), Record(87, {1, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(ParseRecord(Record(87, {1, 0, 0, 0, 0})));

  auto jpeg = ParseRecord(Record(21, {4, 0, 0xFF, 0xD8}));
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(dynamic_cast<KSWFTagDefineBitsJPEG2&>(*jpeg).data, (Bytes{0xFF, 0xD8}));
  EXPECT_FALSE(ParseRecord(Record(21, {4})));

  auto symbols = ParseRecord(Record(76, {2, 0, 0, 0, 'M', 0, 1, 0, 'a', '.', 'B', 0}));
  ASSERT_TRUE(symbols);
  auto& s = dynamic_cast<KSWFTagSymbolClass&>(*symbols);
  ASSERT_EQ(s.symbols.size(), 2u);
  EXPECT_EQ(s.symbols[0].className, "M");
  EXPECT_EQ(s.symbols[1].characterId, 1);
  EXPECT_EQ(s.symbols[1].className, "a.B");
  EXPECT_EQ(s.symbols[1].linkedClass, nullptr);
  EXPECT_FALSE(ParseRecord(Record(76, {2, 0, 0, 0, 'M', 0, 1, 0})));
  // The count claims 65535 symbols, but after the first id no name follows.
  EXPECT_FALSE(ParseRecord(Record(76, {0xFF, 0xFF, 0, 0})));
  s.symbols.clear();
  EXPECT_EQ(WriteRecord(s), Record(76, {0, 0}));

  auto background = ParseRecord(Record(9, {1, 2, 3}));
  ASSERT_TRUE(background);
  EXPECT_EQ(dynamic_cast<KSWFTagSetBackgroundColor&>(*background).color.green, 2);
  EXPECT_FALSE(ParseRecord(Record(9, {1, 2})));
}

TEST_F(TagTest, BinaryDataFromValuesAndRepeatedPreparation) {
  KSWFTagDefineBinaryData tag;
  const Bytes data(100, 0x42);
  ASSERT_TRUE(tag.Create(87, 1, static_cast<std::uint32_t>(data.size()), data.data()));
  Bytes body = {1, 0, 0, 0, 0, 0};
  swftest::Append(body, data);
  EXPECT_EQ(WriteRecord(tag), Record(87, body));
  EXPECT_EQ(WriteRecord(tag), Record(87, body));
  // A failed copy keeps the old data.
  EXPECT_FALSE(tag.SetData(5, nullptr));
  EXPECT_EQ(tag.data, data);

  KSWFTagDefineBitsJPEG2 jpeg;
  ASSERT_TRUE(jpeg.Create(21, 2, 2, data.data()));
  EXPECT_EQ(WriteRecord(jpeg), Record(21, {2, 0, 0x42, 0x42}));
}

}  // namespace
