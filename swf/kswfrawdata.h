#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// SWF RECT: a bit count and four signed bit fields, held as the raw bit
// patterns read (not sign-extended), so that writing them back with the same
// bit count gives the same bits.
struct KSWFRect {
  std::uint8_t nbits = 0;
  std::int32_t xmin = 0;
  std::int32_t xmax = 0;
  std::int32_t ymin = 0;
  std::int32_t ymax = 0;

  // Bytes the record takes as written: ceil((5 + 4 * bit count) / 8).
  std::uint32_t GetSize() const { return (5u + 4u * nbits + 7u) / 8u; }
};

// SWF MATRIX, the fields in stream order.
struct KSWFMatrix {
  std::int32_t hasScale = 0;
  std::int32_t scaleBits = 0;
  std::int32_t scaleX = 0;
  std::int32_t scaleY = 0;
  std::int32_t hasRotate = 0;
  std::int32_t rotateBits = 0;
  std::int32_t rotateSkew0 = 0;
  std::int32_t rotateSkew1 = 0;
  std::int32_t translateBits = 0;
  std::int32_t translateX = 0;
  std::int32_t translateY = 0;
};

// SWF CXFORMWITHALPHA, the fields in stream order.
struct KSWFColorTransform {
  std::int32_t hasAdd = 0;
  std::int32_t hasMult = 0;
  std::int32_t nbits = 0;
  std::int32_t redMult = 0;
  std::int32_t greenMult = 0;
  std::int32_t blueMult = 0;
  std::int32_t alphaMult = 0;
  std::int32_t redAdd = 0;
  std::int32_t greenAdd = 0;
  std::int32_t blueAdd = 0;
  std::int32_t alphaAdd = 0;
};

// An RGB colour of three bytes.
struct KSWFRGB {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

KSWFRGB MakeRGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// The little-endian byte and bit stream of a movie over an owned block of a
// fixed size. It serves every read, and the writes of a record whose size is
// known in advance. Every operation returns true when done; a failed one
// leaves the position where the last completed byte or bit left it.
//
// A stream may instead be a window on bytes that another stream holds (see
// Share): the bytes are then kept alive by every window on them, and the
// stream only reads.
class KSWFRAWData {
 public:
  KSWFRAWData() = default;
  virtual ~KSWFRAWData();
  KSWFRAWData(const KSWFRAWData&) = delete;
  KSWFRAWData& operator=(const KSWFRAWData&) = delete;

  virtual void AlignToByte();
  virtual bool Create(std::uint32_t size);
  virtual std::uint32_t GetSize() const;
  virtual bool ReadBits(std::uint32_t count, std::uint32_t& value);
  virtual bool ReadBytes(std::uint32_t count, void* destination);
  virtual bool ReadUI8(std::uint8_t& value);
  virtual bool ReadUI16(std::uint16_t& value);
  virtual bool ReadUI32(std::uint32_t& value);
  virtual bool ReadRect(KSWFRect& rect);
  virtual bool ReadMatrix(KSWFMatrix& matrix);
  virtual bool ReadColorTransform(KSWFColorTransform& transform);
  virtual bool ReadString(std::string& value);
  virtual bool ReadRGB(KSWFRGB& color);
  virtual bool ReadABCU8(std::uint8_t& value);
  virtual bool ReadABCBytes(std::uint32_t count, void* destination);
  virtual bool ReadU30(std::uint32_t& value);
  virtual bool ReadEncodedU32(std::uint32_t& value);
  virtual bool ReadS24(std::uint32_t& value);
  virtual bool ReadABCU32(std::uint32_t& value);
  virtual bool ReadD64(double& value);
  virtual bool ReadABCString(std::string& value);
  virtual bool WriteUI8(std::uint8_t value);
  virtual bool WriteBits(std::uint32_t count, std::uint32_t value);
  virtual bool WriteBytes(std::uint32_t count, const void* source);
  virtual bool WriteUI16(std::uint16_t value);
  virtual bool WriteUI32(std::uint32_t value);
  virtual bool WriteRect(std::uint32_t nbits, std::int32_t xmin, std::int32_t xmax,
                         std::int32_t ymin, std::int32_t ymax);
  virtual bool WriteMatrix(const KSWFMatrix& matrix);
  virtual bool WriteColorTransform(const KSWFColorTransform& transform);
  virtual bool WriteRGB(const KSWFRGB& color);
  virtual bool WriteString(const std::string& value);
  virtual bool WriteABCU8(std::uint8_t value);
  virtual bool WriteU30(std::uint32_t value);
  virtual bool WriteEncodedU32(std::uint32_t value);
  virtual bool WriteS24(std::uint32_t value);
  virtual bool WriteABCU32(std::uint32_t value);
  virtual bool WriteD64(double value);
  virtual bool WriteABCString(std::string value);

  // A u30 count and that many u30 values, each of which must be there. The
  // list grows as the values are read.
  bool ReadU30List(std::vector<std::uint32_t>& values);
  bool WriteU30List(const std::vector<std::uint32_t>& values);
  // The next `count` bytes become the content of `bytes`: copied once,
  // without zero-filling first, and charged to the memory budget in force.
  bool ReadByteVector(std::uint32_t count, std::vector<std::uint8_t>& bytes);

  // A block holding a copy of the bytes, positioned at its start (no
  // zero-filling first). A size of 0 fails as in Create.
  bool CreateFrom(const void* data, std::uint32_t size);
  // A block of that size whose bytes the caller fills (they are not zeroed).
  bool Allocate(std::uint32_t size);
  // Makes this stream a window on the next `length` bytes of `source`, which
  // moves past them; nothing is copied. The window reads only: its writes
  // fail. False, with this stream unchanged, when the source does not hold
  // that many bytes or the length is 0.
  bool Share(KSWFRAWData& source, std::uint32_t length);
  bool IsShared() const { return storage_ != nullptr; }

  // Frees the block and leaves the stream empty.
  virtual void Clear();
  // Moves to the start of the block.
  void Rewind() {
    position_ = 0;
    bitPosition_ = 0;
  }

  // The block, the current byte and bit, and the bytes after the position.
  const std::uint8_t* GetData() const { return block_; }
  std::uint8_t* GetData() { return block_; }
  std::uint32_t GetPosition() const { return position_; }
  std::uint32_t GetBitPosition() const { return bitPosition_; }
  std::uint32_t GetRemaining() const { return position_ < size_ ? size_ - position_ : 0; }

 protected:
  // True when k bytes fit between the position and the given limit; written
  // so that no sum can wrap.
  bool Fits(std::uint64_t k, std::uint32_t limit) const {
    return position_ <= limit && k <= std::uint64_t(limit) - position_;
  }
  // True when k more bytes may be written at the position.
  bool FitsWrite(std::uint64_t k) const { return storage_ == nullptr && Fits(k, size_); }
  // Frees an owned block or lets go of a shared one.
  void ReleaseBlock();
  // Lets go of the block and leaves the stream empty at position 0.
  void Empty();

  std::uint8_t* block_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t position_ = 0;
  std::uint32_t bitPosition_ = 0;
  // Keeps the bytes of a window alive; null for an owned block.
  std::shared_ptr<std::uint8_t> storage_;
};
