#include "swf/kswftagplaceobject2.h"

#include "swf/kswftagplaceobject3.h"
#include "swftestsupport.h"

namespace {

using swftest::Bytes;
using swftest::ParseRecord;
using swftest::Record;
using swftest::WriteRecord;

class PlaceObjectTest : public swftest::SwfTest {};

// The bytes of a MATRIX with translation and of a colour transform with
// multiply terms, as the stream writes them.
Bytes MatrixAndColorBytes(bool matrix, bool color) {
  KSWFExtRAWData w;
  EXPECT_TRUE(w.Create(8));
  if (matrix) {
    KSWFMatrix m;
    m.hasScale = 1;
    m.scaleBits = 18;
    m.scaleX = 65536;
    m.scaleY = 65536;
    m.translateBits = 11;
    m.translateX = 400;
    m.translateY = -40 & 0x7FF;
    EXPECT_TRUE(w.WriteMatrix(m));
  }
  if (color) {
    KSWFColorTransform c;
    c.hasMult = 1;
    c.nbits = 10;
    c.redMult = 256;
    c.greenMult = 128;
    c.blueMult = 0;
    c.alphaMult = 256;
    EXPECT_TRUE(w.WriteColorTransform(c));
  }
  return Bytes(w.GetData(), w.GetData() + w.GetSize());
}

TEST_F(PlaceObjectTest, MoveOnlyIsThreeBytes) {
  auto tag = ParseRecord(Record(26, {0x01, 0x05, 0x00}));
  ASSERT_TRUE(tag);
  auto& p = dynamic_cast<KSWFTagPlaceObject2&>(*tag);
  EXPECT_EQ(p.move, 1);
  EXPECT_EQ(p.hasCharacter, 0);
  EXPECT_EQ(p.depth, 5);
  EXPECT_TRUE(p.rest.empty());
  EXPECT_EQ(WriteRecord(p), Record(26, {0x01, 0x05, 0x00}));
}

TEST_F(PlaceObjectTest, EveryFieldOfPlaceObject2) {
  // All flags; the clip depth and clip actions stay raw after the name.
  Bytes body = {0xFF, 0x02, 0x00, 0x07, 0x00};
  swftest::Append(body, MatrixAndColorBytes(true, true));
  swftest::Append(body, {0x10, 0x00, 'h', 'e', 'r', 'o', 0, 0x03, 0x00, 0xDE, 0xAD, 0xBE, 0xEF});
  auto tag = ParseRecord(Record(26, body));
  ASSERT_TRUE(tag);
  auto& p = dynamic_cast<KSWFTagPlaceObject2&>(*tag);
  EXPECT_EQ(p.depth, 2);
  EXPECT_EQ(p.characterId, 7);
  EXPECT_EQ(p.matrix.translateX, 400);
  EXPECT_EQ(p.matrix.translateY, -40 & 0x7FF);
  EXPECT_EQ(p.colorTransform.greenMult, 128);
  EXPECT_EQ(p.ratio, 0x10);
  EXPECT_EQ(p.name, "hero");
  EXPECT_EQ(p.rest, (Bytes{0x03, 0x00, 0xDE, 0xAD, 0xBE, 0xEF}));
  EXPECT_EQ(WriteRecord(p), Record(26, body));
  EXPECT_EQ(Log(), std::vector<std::string>{"PlaceObject2: hero"});

  // Each field that its flag announces must be there.
  for (size_t cut : {size_t(1), size_t(4), size_t(6), body.size() - 11}) {
    SCOPED_TRACE(cut);
    EXPECT_FALSE(
        ParseRecord(Record(26, Bytes(body.begin(), body.begin() + static_cast<long>(cut)))));
  }
}

TEST_F(PlaceObjectTest, HeaderFormFollowsTheBody) {
  // Loaded short, a placement whose name grows past 62 bytes is written in
  // the long form; loaded long, it stays long however short it is.
  auto tag = ParseRecord(Record(26, {0x20, 0x01, 0x00, 'a', 0}));
  ASSERT_TRUE(tag);
  auto& p = dynamic_cast<KSWFTagPlaceObject2&>(*tag);
  p.name = std::string(80, 'n');
  Bytes longBody = {0x20, 0x01, 0x00};
  longBody.insert(longBody.end(), 80, 'n');
  longBody.push_back(0);
  EXPECT_EQ(WriteRecord(p), Record(26, longBody, true));
  p.name = "a";
  EXPECT_EQ(WriteRecord(p), Record(26, {0x20, 0x01, 0x00, 'a', 0}, false));

  auto kept = ParseRecord(Record(26, {0x01, 0x05, 0x00}, true));
  ASSERT_TRUE(kept);
  EXPECT_EQ(WriteRecord(*kept), Record(26, {0x01, 0x05, 0x00}, true));
}

TEST_F(PlaceObjectTest, PlaceObject3WithClassNameIsReadWhole) {
  struct Case {
    const char* what;
    std::uint8_t flags2;  // reserved bits and the five further flags
    bool className;
  };
  const Case cases[] = {
      {"class name flag", 0xA8, true},             // reserved 101, has class name
      {"image with character", 0x50, true},        // reserved 010, has image
      {"no class name, blend mode", 0xE2, false},  // reserved 111, has blend mode
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearLog();
    Bytes body = {0x26, c.flags2, 0x03, 0x00};  // has name, matrix, character
    if (c.className) {
      swftest::Append(body, {'p', 'k', 'g', '.', 'H', 'e', 'r', 'o', 0});
    }
    swftest::Append(body, {0x09, 0x00});
    swftest::Append(body, MatrixAndColorBytes(true, false));
    swftest::Append(body, {'h', 0, 0x0C});  // name, then the blend mode raw
    auto tag = ParseRecord(Record(70, body));
    ASSERT_TRUE(tag);
    auto& p = dynamic_cast<KSWFTagPlaceObject3&>(*tag);
    EXPECT_EQ(p.reserved, std::uint32_t(c.flags2 >> 5));
    EXPECT_EQ(p.className, c.className ? "pkg.Hero" : "");
    EXPECT_EQ(p.characterId, 9);
    EXPECT_EQ(p.matrix.translateX, 400);
    EXPECT_EQ(p.name, "h");
    EXPECT_EQ(p.rest, Bytes{0x0C});
    EXPECT_EQ(WriteRecord(p), Record(70, body));
  }
}

}  // namespace
