#pragma once

#include <cstdint>
#include <string>
#include <vector>

// SWF RECT: a bit count and four signed bit fields, held as the raw bit
// patterns read (not sign-extended), so that writing them back with the same
// bit count gives the same bits.
struct KSWFRect {
  uint8_t nbits = 0;
  int32_t xmin = 0;
  int32_t xmax = 0;
  int32_t ymin = 0;
  int32_t ymax = 0;

  // Bytes the record takes as written: ceil((5 + 4 * bit count) / 8).
  uint32_t GetSize() const { return (5u + 4u * nbits + 7u) / 8u; }
};

// SWF MATRIX, the fields in stream order.
struct KSWFMatrix {
  int32_t hasScale = 0;
  int32_t scaleBits = 0;
  int32_t scaleX = 0;
  int32_t scaleY = 0;
  int32_t hasRotate = 0;
  int32_t rotateBits = 0;
  int32_t rotateSkew0 = 0;
  int32_t rotateSkew1 = 0;
  int32_t translateBits = 0;
  int32_t translateX = 0;
  int32_t translateY = 0;
};

// SWF CXFORMWITHALPHA, the fields in stream order.
struct KSWFColorTransform {
  int32_t hasAdd = 0;
  int32_t hasMult = 0;
  int32_t nbits = 0;
  int32_t redMult = 0;
  int32_t greenMult = 0;
  int32_t blueMult = 0;
  int32_t alphaMult = 0;
  int32_t redAdd = 0;
  int32_t greenAdd = 0;
  int32_t blueAdd = 0;
  int32_t alphaAdd = 0;
};

// An RGB colour of three bytes.
struct KSWFRGB {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
};

KSWFRGB MakeRGB(uint8_t red, uint8_t green, uint8_t blue);

// The little-endian byte and bit stream of a movie over an owned block of a
// fixed size. It serves every read, and the writes of a record whose size is
// known in advance. Every operation returns true when done; a failed one
// leaves the position where the last completed byte or bit left it.
class KSWFRAWData {
 public:
  KSWFRAWData() = default;
  virtual ~KSWFRAWData();
  KSWFRAWData(const KSWFRAWData&) = delete;
  KSWFRAWData& operator=(const KSWFRAWData&) = delete;

  virtual void AlignToByte();
  virtual bool Create(uint32_t size);
  virtual uint32_t GetSize() const;
  virtual bool ReadBits(uint32_t count, uint32_t& value);
  virtual bool ReadBytes(uint32_t count, void* destination);
  virtual bool ReadUI8(uint8_t& value);
  virtual bool ReadUI16(uint16_t& value);
  virtual bool ReadUI32(uint32_t& value);
  virtual bool ReadRect(KSWFRect& rect);
  virtual bool ReadMatrix(KSWFMatrix& matrix);
  virtual bool ReadColorTransform(KSWFColorTransform& transform);
  virtual bool ReadString(std::string& value);
  virtual bool ReadRGB(KSWFRGB& color);
  virtual bool ReadABCU8(uint8_t& value);
  virtual bool ReadABCBytes(uint32_t count, void* destination);
  virtual bool ReadU30(uint32_t& value);
  virtual bool ReadEncodedU32(uint32_t& value);
  virtual bool ReadS24(uint32_t& value);
  virtual bool ReadABCU32(uint32_t& value);
  virtual bool ReadD64(double& value);
  virtual bool ReadABCString(std::string& value);
  virtual bool WriteUI8(uint8_t value);
  virtual bool WriteBits(uint32_t count, uint32_t value);
  virtual bool WriteBytes(uint32_t count, const void* source);
  virtual bool WriteUI16(uint16_t value);
  virtual bool WriteUI32(uint32_t value);
  virtual bool WriteRect(uint32_t nbits, int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax);
  virtual bool WriteMatrix(const KSWFMatrix& matrix);
  virtual bool WriteColorTransform(const KSWFColorTransform& transform);
  virtual bool WriteRGB(const KSWFRGB& color);
  virtual bool WriteString(const std::string& value);
  virtual bool WriteABCU8(uint8_t value);
  virtual bool WriteU30(uint32_t value);
  virtual bool WriteEncodedU32(uint32_t value);
  virtual bool WriteS24(uint32_t value);
  virtual bool WriteABCU32(uint32_t value);
  virtual bool WriteD64(double value);
  virtual bool WriteABCString(std::string value);

  // A u30 count and that many u30 values. The count is refused when it
  // exceeds the bytes left, since every value takes at least one byte.
  bool ReadU30List(std::vector<uint32_t>& values);
  bool WriteU30List(const std::vector<uint32_t>& values);

  // Frees the block and leaves the stream empty.
  virtual void Clear();
  // Moves to the start of the block.
  void Rewind() {
    position_ = 0;
    bitPosition_ = 0;
  }

  // The block, the current byte and bit, and the bytes after the position.
  const uint8_t* GetData() const { return block_; }
  uint8_t* GetData() { return block_; }
  uint32_t GetPosition() const { return position_; }
  uint32_t GetBitPosition() const { return bitPosition_; }
  uint32_t GetRemaining() const { return position_ < size_ ? size_ - position_ : 0; }

 protected:
  // True when k bytes fit between the position and the given limit; written
  // so that no sum can wrap.
  bool Fits(uint64_t k, uint32_t limit) const { return position_ <= limit && k <= uint64_t(limit) - position_; }

  uint8_t* block_ = nullptr;
  uint32_t size_ = 0;
  uint32_t position_ = 0;
  uint32_t bitPosition_ = 0;
};
