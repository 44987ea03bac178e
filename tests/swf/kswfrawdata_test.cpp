#include "swf/kswfrawdata.h"

#include <cstring>
#include <limits>

#include "swf/kswfextrawdata.h"
#include "swftestsupport.h"

namespace {

using swftest::Bytes;

// A fixed stream holding the given bytes, positioned at their start.
void Load(KSWFRAWData& s, const Bytes& bytes) {
  ASSERT_TRUE(s.Create(static_cast<std::uint32_t>(bytes.size())));
  ASSERT_TRUE(s.WriteBytes(static_cast<std::uint32_t>(bytes.size()), bytes.data()));
  s.Rewind();
}

Bytes Written(const KSWFRAWData& s) { return Bytes(s.GetData(), s.GetData() + s.GetSize()); }

class StreamTest : public swftest::SwfTest {};

TEST_F(StreamTest, EncodedU32BothWays) {
  struct Case {
    std::uint32_t value;
    Bytes bytes;
  };
  const Case cases[] = {
      {0, {0x00}},
      {127, {0x7F}},
      {128, {0x80, 0x01}},
      {16383, {0xFF, 0x7F}},
      {16384, {0x80, 0x80, 0x01}},
      {1u << 28, {0x80, 0x80, 0x80, 0x80, 0x01}},
      {0xFFFFFFFFu, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    KSWFExtRAWData w;
    ASSERT_TRUE(w.Create(1));
    ASSERT_TRUE(w.WriteEncodedU32(c.value));
    EXPECT_EQ(Written(w), c.bytes);
    // The AVM2 names of the same encoding write the same bytes.
    KSWFExtRAWData w30;
    ASSERT_TRUE(w30.Create(1));
    ASSERT_TRUE(w30.WriteU30(c.value) && w30.WriteABCU32(c.value));
    Bytes twice = c.bytes;
    twice.insert(twice.end(), c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(Written(w30), twice);

    KSWFRAWData r;
    Load(r, twice);
    std::uint32_t a = 1, b = 1;
    ASSERT_TRUE(r.ReadEncodedU32(a));
    ASSERT_TRUE(r.ReadU30(b));
    EXPECT_EQ(a, c.value);
    EXPECT_EQ(b, c.value);
    EXPECT_EQ(r.GetPosition(), r.GetSize());
  }
}

TEST_F(StreamTest, EncodedU32ReadEdges) {
  std::uint32_t v = 7;
  KSWFRAWData fifth;
  // The fifth byte gives only its low four bits, whatever the others hold.
  Load(fifth, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  ASSERT_TRUE(fifth.ReadEncodedU32(v));
  EXPECT_EQ(v, 0xFFFFFFFFu);
  KSWFRAWData cut;
  Load(cut, {0x80, 0x80});
  EXPECT_FALSE(cut.ReadEncodedU32(v));
  EXPECT_EQ(v, 0u);
}

TEST_F(StreamTest, SignedBitFieldsRoundTripThroughRecords) {
  KSWFMatrix m;
  m.hasScale = 1;
  m.scaleBits = 17;
  m.scaleX = 65536;
  m.scaleY = -65536 & 0x1FFFF;  // a negative field as its 17-bit pattern
  m.hasRotate = 1;
  m.rotateBits = 3;
  m.rotateSkew0 = -1 & 0x7;
  m.rotateSkew1 = 1;
  m.translateBits = 12;
  m.translateX = -200 & 0xFFF;
  m.translateY = 2000;
  KSWFColorTransform c;
  c.hasAdd = 1;
  c.hasMult = 1;
  c.nbits = 9;
  c.redMult = 256;
  c.greenMult = -256 & 0x1FF;
  c.blueMult = 0;
  c.alphaMult = 128;
  c.redAdd = -1 & 0x1FF;
  c.greenAdd = 5;
  c.blueAdd = 255;
  c.alphaAdd = -255 & 0x1FF;

  KSWFExtRAWData w;
  ASSERT_TRUE(w.Create(4));
  ASSERT_TRUE(w.WriteRect(15, 0, 12800, -20, 9600));
  ASSERT_TRUE(w.WriteMatrix(m));
  ASSERT_TRUE(w.WriteColorTransform(c));
  Bytes first = Written(w);

  KSWFRAWData r;
  Load(r, first);
  KSWFRect rect;
  KSWFMatrix m2;
  KSWFColorTransform c2;
  ASSERT_TRUE(r.ReadRect(rect));
  ASSERT_TRUE(r.ReadMatrix(m2));
  ASSERT_TRUE(r.ReadColorTransform(c2));
  EXPECT_EQ(r.GetPosition(), r.GetSize());
  EXPECT_EQ(rect.nbits, 15);
  EXPECT_EQ(rect.xmax, 12800);
  // A signed field reads back as its zero-extended pattern ...
  EXPECT_EQ(rect.ymin, -20 & 0x7FFF);
  EXPECT_EQ(rect.ymax, 9600);
  EXPECT_EQ(0, std::memcmp(&m, &m2, sizeof m));
  EXPECT_EQ(0, std::memcmp(&c, &c2, sizeof c));

  // ... and writing the patterns again gives the same bytes.
  KSWFExtRAWData again;
  ASSERT_TRUE(again.Create(4));
  ASSERT_TRUE(again.WriteRect(rect.nbits, rect.xmin, rect.xmax, rect.ymin, rect.ymax));
  ASSERT_TRUE(again.WriteMatrix(m2));
  ASSERT_TRUE(again.WriteColorTransform(c2));
  EXPECT_EQ(Written(again), first);
}

TEST_F(StreamTest, RecordsOfZeroBitFields) {
  // A RECT of bit count 0 is one byte and reads as zeros; a MATRIX without
  // scale, rotation or translation is one byte of seven zero bits.
  KSWFRAWData r;
  Load(r, {0x00, 0x00});
  KSWFRect rect;
  rect.xmax = 99;
  KSWFMatrix m;
  ASSERT_TRUE(r.ReadRect(rect));
  EXPECT_EQ(rect.nbits, 0);
  EXPECT_EQ(rect.xmax, 0);
  EXPECT_EQ(rect.GetSize(), 1u);
  ASSERT_TRUE(r.ReadMatrix(m));
  EXPECT_EQ(r.GetPosition(), 2u);

  KSWFExtRAWData w;
  ASSERT_TRUE(w.Create(1));
  ASSERT_TRUE(w.WriteRect(0, 0, 0, 0, 0));
  ASSERT_TRUE(w.WriteMatrix(KSWFMatrix()));
  EXPECT_EQ(Written(w), (Bytes{0x00, 0x00}));

  std::uint32_t v = 0;
  EXPECT_FALSE(r.ReadBits(33, v));
  EXPECT_FALSE(w.WriteBits(33, 0));
}

TEST_F(StreamTest, FixedStreamBounds) {
  KSWFRAWData s;
  ASSERT_TRUE(s.Create(8));
  ASSERT_TRUE(s.WriteUI32(1));
  ASSERT_TRUE(s.WriteUI32(0x04030201));  // the last four bytes
  EXPECT_EQ(s.GetPosition(), 8u);
  s.Rewind();
  ASSERT_TRUE(s.ReadBytes(5, Bytes(5).data()));
  EXPECT_FALSE(s.WriteUI32(7));  // only three bytes left
  EXPECT_EQ(s.GetPosition(), 5u);
  EXPECT_EQ(s.GetData()[5], 0x02);

  // Counts near the top of the range fail instead of wrapping past the end.
  Bytes room(16);
  for (std::uint32_t k : {4u, 0xFFFFFFFFu, 0xFFFFFFFDu, 0x80000000u}) {
    SCOPED_TRACE(k);
    EXPECT_FALSE(s.ReadBytes(k, room.data()));
    EXPECT_FALSE(s.WriteBytes(k, room.data()));
    EXPECT_EQ(s.GetPosition(), 5u);
  }
  KSWFRAWData lengths;
  Load(lengths, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 'a'});
  std::string text;
  EXPECT_FALSE(lengths.ReadABCString(text));

  // Null buffers fail even for a count of 0.
  EXPECT_FALSE(s.ReadBytes(0, nullptr));
  EXPECT_FALSE(s.WriteBytes(0, nullptr));
  // Bits stop at the end; those handled before stay read.
  std::uint32_t v = 0;
  ASSERT_TRUE(s.ReadBytes(3, room.data()));
  EXPECT_FALSE(s.ReadBits(1, v));
  EXPECT_FALSE(s.WriteBits(1, 1));
}

TEST_F(StreamTest, FixedStreamWritesOnlyTheSwfPrimitives) {
  KSWFRAWData s;
  ASSERT_TRUE(s.Create(64));
  EXPECT_FALSE(s.WriteString("a"));
  EXPECT_FALSE(s.WriteU30(1));
  EXPECT_FALSE(s.WriteEncodedU32(1));
  EXPECT_FALSE(s.WriteABCU8(1));
  EXPECT_FALSE(s.WriteD64(1.0));
  EXPECT_FALSE(s.WriteABCString("a"));
  EXPECT_FALSE(s.WriteMatrix(KSWFMatrix()));
  EXPECT_FALSE(s.WriteColorTransform(KSWFColorTransform()));
  EXPECT_FALSE(s.WriteRGB(MakeRGB(1, 2, 3)));
  EXPECT_EQ(s.GetPosition(), 0u);
  ASSERT_TRUE(s.WriteRect(15, 0, 12800, 0, 9600));
  EXPECT_EQ(s.GetPosition(), 9u);  // ceil((5 + 60) / 8)
}

TEST_F(StreamTest, CreateRulesOfBothStreams) {
  KSWFRAWData fixed;
  KSWFExtRAWData growing;
  EXPECT_FALSE(fixed.Create(0));
  EXPECT_FALSE(growing.Create(0));
  EXPECT_EQ(Log(), (std::vector<std::string>{"Cannot create 0 size RAW data",
                                             "Cannot create 0 size RAW data"}));

  // Created again with its size, a fixed stream keeps its block, rewound and
  // cleared.
  ASSERT_TRUE(fixed.Create(4));
  ASSERT_TRUE(fixed.WriteUI32(0xFFFFFFFF));
  const std::uint8_t* block = fixed.GetData();
  ASSERT_TRUE(fixed.Create(4));
  EXPECT_EQ(fixed.GetData(), block);
  EXPECT_EQ(fixed.GetPosition(), 0u);
  EXPECT_EQ(Written(fixed), (Bytes{0, 0, 0, 0}));
}

TEST_F(StreamTest, GrowingWriterGrowsInSteps) {
  KSWFExtRAWData w;
  ASSERT_TRUE(w.Create(2));
  ASSERT_TRUE(w.WriteUI16(0x0201));  // 0 + 2 is not below 2: one step
  EXPECT_EQ(w.GetCapacity(), 2u + KSWFExtRAWData::GrowStep);
  EXPECT_EQ(w.GetSize(), 2u);

  // A string longer than one step grows as far as it needs.
  std::string name(3 * KSWFExtRAWData::GrowStep + 5, 'n');
  ASSERT_TRUE(w.WriteString(name));
  ASSERT_TRUE(w.WriteUI8(0x7E));
  EXPECT_EQ(w.GetSize(), 2u + name.size() + 1 + 1);
  EXPECT_GT(w.GetCapacity(), w.GetSize());
  EXPECT_EQ((w.GetCapacity() - 2) % KSWFExtRAWData::GrowStep, 0u);

  KSWFRAWData r;
  Load(r, Written(w));
  std::uint16_t head = 0;
  std::string back;
  std::uint8_t tail = 0;
  ASSERT_TRUE(r.ReadUI16(head) && r.ReadString(back) && r.ReadUI8(tail));
  EXPECT_EQ(head, 0x0201);
  EXPECT_EQ(back, name);
  EXPECT_EQ(tail, 0x7E);

  // The same for bulk bytes and ABC strings.
  KSWFExtRAWData b;
  ASSERT_TRUE(b.Create(1));
  ASSERT_TRUE(b.WriteABCString(name));
  EXPECT_EQ(b.GetSize(), name.size() + 3);
}

TEST_F(StreamTest, ClearedGrowingWriterStartsAnew) {
  // Cleared, the writer has no block: its next write must allocate one
  // rather than write through the freed block's capacity.
  KSWFExtRAWData w;
  ASSERT_TRUE(w.Create(8));
  ASSERT_TRUE(w.WriteUI32(0x01020304));
  w.Clear();
  EXPECT_EQ(w.GetData(), nullptr);
  EXPECT_EQ(w.GetSize(), 0u);
  EXPECT_EQ(w.GetCapacity(), 0u);
  ASSERT_TRUE(w.WriteUI16(0x0A0B));
  ASSERT_TRUE(w.WriteBits(4, 0xC));
  w.AlignToByte();
  EXPECT_EQ(Written(w), (Bytes{0x0B, 0x0A, 0xC0}));
  EXPECT_EQ(w.GetCapacity(), KSWFExtRAWData::GrowStep);
}

TEST_F(StreamTest, AlignmentAndPendingBits) {
  KSWFExtRAWData w;
  ASSERT_TRUE(w.Create(4));
  w.AlignToByte();
  EXPECT_EQ(w.GetSize(), 0u);
  ASSERT_TRUE(w.WriteBits(3, 0x5));
  EXPECT_EQ(w.GetSize(), 0u);  // the partial byte is not counted yet
  w.AlignToByte();
  EXPECT_EQ(w.GetSize(), 1u);
  EXPECT_EQ(w.GetPosition(), 1u);
  EXPECT_EQ(w.GetData()[0], 0xA0);
}

TEST_F(StreamTest, StringsAndOtherPrimitives) {
  KSWFExtRAWData w;
  ASSERT_TRUE(w.Create(8));
  ASSERT_TRUE(w.WriteString(""));
  ASSERT_TRUE(w.WriteString("frame1"));
  ASSERT_TRUE(w.WriteS24(0xFFFFFE));
  ASSERT_TRUE(w.WriteD64(-0.1));
  ASSERT_TRUE(w.WriteABCString(std::string("a\0b", 3)));
  ASSERT_TRUE(w.WriteRGB(MakeRGB(1, 2, 3)));
  ASSERT_TRUE(w.WriteUI32(0xA1B2C3D4));
  Bytes bytes = Written(w);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes.size(), 1u + 7 + 3 + 8 + 4 + 3 + 4);
  EXPECT_EQ((Bytes(bytes.begin() + 8, bytes.begin() + 11)), (Bytes{0xFE, 0xFF, 0xFF}));

  KSWFRAWData r;
  Load(r, bytes);
  std::string empty = "x", frame, abc;
  std::uint32_t s24 = 0, u32 = 0;
  double d = 0;
  KSWFRGB rgb;
  ASSERT_TRUE(r.ReadString(empty) && r.ReadString(frame) && r.ReadS24(s24) && r.ReadD64(d) &&
              r.ReadABCString(abc) && r.ReadRGB(rgb) && r.ReadUI32(u32));
  EXPECT_EQ(empty, "");
  EXPECT_EQ(frame, "frame1");
  EXPECT_EQ(s24, 0xFFFFFEu);  // not sign-extended
  EXPECT_EQ(d, -0.1);
  EXPECT_EQ(abc, std::string("a\0b", 3));
  EXPECT_EQ(rgb.blue, 3);
  EXPECT_EQ(u32, 0xA1B2C3D4u);
  EXPECT_FALSE(r.ReadString(frame));  // at the end

  KSWFRAWData open;
  Load(open, {'a', 'b'});
  EXPECT_FALSE(open.ReadString(frame));
  EXPECT_EQ(frame, "ab");
}

}  // namespace
