/*
 * Reads and writes SWF values at one cursor, position_ plus bitPosition_, over a block of fixed
 * size. Bit fields run from the top bit of a byte down, integers are little-endian, and the record
 * readers are built from these primitives. Byte-level calls look at position_ alone, so
 * AlignToByte has to come first when bit work stops inside a byte. The block is either malloc
 * memory owned here or a window kept alive by storage_, and a window refuses writes.
 */
#include "swf/kswfrawdata.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/klog.h"
#include "core/kmemory.h"
#include "swf/kswfmemorybudget.h"

KSWFRGB MakeRGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  KSWFRGB color;
  color.red = red;
  color.green = green;
  color.blue = blue;
  return color;
}

KSWFRAWData::~KSWFRAWData() { ReleaseBlock(); }

// A window's block_ may point into the middle of the shared allocation, so it must not reach free;
// dropping storage_ frees those bytes once the last holder lets go. size_ and the cursor keep
// their old values.
void KSWFRAWData::ReleaseBlock() {
  if (storage_ != nullptr) {
    storage_.reset();
  } else {
    std::free(block_);
  }
  block_ = nullptr;
}

void KSWFRAWData::Empty() {
  ReleaseBlock();
  size_ = 0;
  position_ = 0;
  bitPosition_ = 0;
}

void KSWFRAWData::Clear() { Empty(); }

// On a byte boundary nothing moves. A RECT with 3-bit fields takes 5 + 4 * 3 = 17 bits and ends at
// byte 2, bit 1, so this moves on to byte 3.
void KSWFRAWData::AlignToByte() {
  if (bitPosition_ != 0) {
    position_++;
    bitPosition_ = 0;
  }
}

bool KSWFRAWData::Create(std::uint32_t size) {
  if (size == 0) {
    WriteErrorLog("Cannot create 0 size RAW data");
    return false;
  }
  // An owned block of the same size is reused. A window is replaced even then, because the zeroing
  // below would wipe bytes other streams still read.
  if (size != size_ || block_ == nullptr || storage_ != nullptr) {
    if (!Allocate(size)) {
      return false;
    }
  }
  position_ = 0;
  bitPosition_ = 0;
  std::memset(block_, 0, size_);
  return true;
}

bool KSWFRAWData::Allocate(std::uint32_t size) {
  if (size == 0) {
    WriteErrorLog("Cannot create 0 size RAW data");
    return false;
  }
  Empty();
  block_ = static_cast<std::uint8_t*>(std::malloc(size));
  if (block_ == nullptr) {
    // Counted as the helpers count theirs, so that a caller can tell the
    // failure for memory (RanOutOfMemory).
    ++AllocationFailures();
    WriteErrorLog("Memory alloc error. Size: %u", size);
    return false;
  }
  size_ = size;
  return true;
}

bool KSWFRAWData::CreateFrom(const void* data, std::uint32_t size) {
  if (data == nullptr && size > 0) {
    return false;
  }
  if (!Allocate(size)) {
    return false;
  }
  std::memcpy(block_, data, size);
  return true;
}

bool KSWFRAWData::Share(KSWFRAWData& source, std::uint32_t length) {
  if (length == 0 || &source == this || source.block_ == nullptr ||
      !source.Fits(length, source.size_)) {
    return false;
  }
  if (source.storage_ == nullptr) {
    // The source's own block becomes the shared one. Should the control
    // block not fit in memory, the block is freed with it: the source is
    // then left empty.
    std::uint8_t* own = source.block_;
    // Cleared first because a failing shared_ptr constructor frees the pointer itself, and a
    // block_ still set would be freed again later.
    source.block_ = nullptr;
    if (!TryAllocate([&] { source.storage_ = std::shared_ptr<std::uint8_t>(own, std::free); })) {
      source.size_ = 0;
      source.position_ = 0;
      source.bitPosition_ = 0;
      return false;
    }
    source.block_ = own;
  }
  std::shared_ptr<std::uint8_t> storage = source.storage_;
  // The offset counts from the source's own window, so windows nest. With the source's block_ at
  // byte 10 of the allocation, position_ 4 and length 20, the new window starts at byte 14 and the
  // source moves to position 24.
  std::uint8_t* window = source.block_ + source.position_;
  ReleaseBlock();
  storage_ = std::move(storage);
  block_ = window;
  size_ = length;
  position_ = 0;
  bitPosition_ = 0;
  source.position_ += length;
  return true;
}

std::uint32_t KSWFRAWData::GetSize() const { return size_; }

bool KSWFRAWData::ReadBits(std::uint32_t count, std::uint32_t& value) {
  // A field of 0 bits is legal (a RECT of bit count 0) and reads as 0.
  value = 0;
  if (count > 32) {
    return false;
  }
  for (std::uint32_t i = 0; i < count; i++) {
    if (position_ >= size_) {
      return false;
    }
    // The first bit read becomes the highest of the result. From the byte 0xB4 (10110100), a read
    // of 3 bits gives 101 = 5 and the next read of 5 bits gives 10100 = 20.
    std::uint32_t bit = (block_[position_] >> (7 - bitPosition_)) & 1u;
    value |= bit << (count - 1 - i);
    if (++bitPosition_ == 8) {
      bitPosition_ = 0;
      position_++;
    }
  }
  return true;
}

bool KSWFRAWData::ReadBytes(std::uint32_t count, void* destination) {
  if (destination == nullptr || !Fits(count, size_)) {
    return false;
  }
  if (count > 0) {
    std::memcpy(destination, block_ + position_, count);
  }
  position_ += count;
  return true;
}

bool KSWFRAWData::ReadUI8(std::uint8_t& value) {
  if (!Fits(1, size_)) {
    return false;
  }
  value = block_[position_++];
  return true;
}

bool KSWFRAWData::ReadUI16(std::uint16_t& value) {
  if (!Fits(2, size_)) {
    return false;
  }
  value = static_cast<std::uint16_t>(block_[position_] | (block_[position_ + 1] << 8));
  position_ += 2;
  return true;
}

bool KSWFRAWData::ReadUI32(std::uint32_t& value) {
  if (!Fits(4, size_)) {
    return false;
  }
  const std::uint8_t* p = block_ + position_;
  value = std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
          (std::uint32_t(p[3]) << 24);
  position_ += 4;
  return true;
}

// The coordinates go through v, so a record cut short leaves the old ones in rect, though nbits
// may already have changed.
bool KSWFRAWData::ReadRect(KSWFRect& rect) {
  std::uint32_t nbits = 0;
  std::uint32_t v[4] = {0, 0, 0, 0};
  if (!ReadBits(5, nbits)) {
    return false;
  }
  rect.nbits = static_cast<std::uint8_t>(nbits);
  for (std::uint32_t& field : v) {
    if (!ReadBits(nbits, field)) {
      return false;
    }
  }
  rect.xmin = static_cast<std::int32_t>(v[0]);
  rect.xmax = static_cast<std::int32_t>(v[1]);
  rect.ymin = static_cast<std::int32_t>(v[2]);
  rect.ymax = static_cast<std::int32_t>(v[3]);
  AlignToByte();
  return true;
}

namespace {

// Reads n bits into a signed field of a record, keeping the raw pattern.
bool ReadField(KSWFRAWData& s, std::uint32_t n, std::int32_t& field) {
  std::uint32_t v = 0;
  if (!s.ReadBits(n, v)) {
    return false;
  }
  field = static_cast<std::int32_t>(v);
  return true;
}

}  // namespace

// Fields whose flag is 0 are not touched, so only a fresh matrix has zeros there. Translation has
// no flag: a bit count of 0 means none. The || chains also fix the order, since scaleBits and
// rotateBits must be filled before they serve as widths.
bool KSWFRAWData::ReadMatrix(KSWFMatrix& m) {
  if (!ReadField(*this, 1, m.hasScale)) {
    return false;
  }
  if (m.hasScale) {
    if (!ReadField(*this, 5, m.scaleBits) || !ReadField(*this, m.scaleBits, m.scaleX) ||
        !ReadField(*this, m.scaleBits, m.scaleY)) {
      return false;
    }
  }
  if (!ReadField(*this, 1, m.hasRotate)) {
    return false;
  }
  if (m.hasRotate) {
    if (!ReadField(*this, 5, m.rotateBits) || !ReadField(*this, m.rotateBits, m.rotateSkew0) ||
        !ReadField(*this, m.rotateBits, m.rotateSkew1)) {
      return false;
    }
  }
  if (!ReadField(*this, 5, m.translateBits)) {
    return false;
  }
  if (m.translateBits != 0) {
    if (!ReadField(*this, m.translateBits, m.translateX) ||
        !ReadField(*this, m.translateBits, m.translateY)) {
      return false;
    }
  }
  AlignToByte();
  return true;
}

// The add flag comes before the mult flag, yet the mult values come before the add values. With
// both set and 8-bit fields the record takes 6 + 8 * 8 = 70 bits, which alignment rounds up to 9
// bytes.
bool KSWFRAWData::ReadColorTransform(KSWFColorTransform& c) {
  if (!ReadField(*this, 1, c.hasAdd) || !ReadField(*this, 1, c.hasMult) ||
      !ReadField(*this, 4, c.nbits)) {
    return false;
  }
  if (c.hasMult) {
    if (!ReadField(*this, c.nbits, c.redMult) || !ReadField(*this, c.nbits, c.greenMult) ||
        !ReadField(*this, c.nbits, c.blueMult) || !ReadField(*this, c.nbits, c.alphaMult)) {
      return false;
    }
  }
  if (c.hasAdd) {
    if (!ReadField(*this, c.nbits, c.redAdd) || !ReadField(*this, c.nbits, c.greenAdd) ||
        !ReadField(*this, c.nbits, c.blueAdd) || !ReadField(*this, c.nbits, c.alphaAdd)) {
      return false;
    }
  }
  AlignToByte();
  return true;
}

bool KSWFRAWData::ReadString(std::string& value) {
  value.clear();
  if (position_ >= size_) {
    return false;
  }
  const std::uint8_t* start = block_ + position_;
  const void* zero = std::memchr(start, 0, size_ - position_);
  // Without a terminator the remaining bytes are still handed over and consumed, but the result is
  // false.
  if (zero == nullptr) {
    value.assign(reinterpret_cast<const char*>(start), size_ - position_);
    position_ = size_;
    return false;
  }
  std::uint32_t length = static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(zero) - start);
  if (!KSWFMemoryBudget::Charge(length)) {
    return false;
  }
  value.assign(reinterpret_cast<const char*>(start), length);
  position_ += length + 1;
  return true;
}

bool KSWFRAWData::ReadRGB(KSWFRGB& color) {
  return ReadUI8(color.red) && ReadUI8(color.green) && ReadUI8(color.blue);
}

bool KSWFRAWData::ReadABCU8(std::uint8_t& value) { return ReadUI8(value); }

bool KSWFRAWData::ReadABCBytes(std::uint32_t count, void* destination) {
  return ReadBytes(count, destination);
}

bool KSWFRAWData::ReadU30(std::uint32_t& value) { return ReadEncodedU32(value); }

// Each byte carries seven bits, lowest group first, and its top bit says that another follows: E5
// 8E 26 gives 0x65 + (0x0E << 7) + (0x26 << 14) = 624485. If the bytes run out, value is 0.
bool KSWFRAWData::ReadEncodedU32(std::uint32_t& value) {
  value = 0;
  std::uint32_t result = 0;
  for (std::uint32_t i = 0; i < 5; i++) {
    std::uint8_t byte = 0;
    if (!ReadUI8(byte)) {
      return false;
    }
    // Only four bits are left from bit 28 up, so the fifth byte gives its low four and ends the
    // value even if its top bit is set.
    if (i == 4) {
      result |= std::uint32_t(byte & 0x0F) << 28;
      break;
    }
    result |= std::uint32_t(byte & 0x7F) << (7 * i);
    if ((byte & 0x80) == 0) {
      break;
    }
  }
  value = result;
  return true;
}

// The sign is not extended: FE FF FF gives 0x00FFFFFE, and a caller that wants -2 must extend bit
// 23 itself.
bool KSWFRAWData::ReadS24(std::uint32_t& value) {
  std::uint8_t b0 = 0, b1 = 0, b2 = 0;
  if (!Fits(3, size_)) {
    return false;
  }
  ReadABCU8(b0);
  ReadABCU8(b1);
  ReadABCU8(b2);
  value = std::uint32_t(b0) | (std::uint32_t(b1) << 8) | (std::uint32_t(b2) << 16);
  return true;
}

bool KSWFRAWData::ReadABCU32(std::uint32_t& value) { return ReadEncodedU32(value); }

bool KSWFRAWData::ReadD64(double& value) {
  if (!Fits(8, size_)) {
    return false;
  }
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; i--) {
    bits = (bits << 8) | block_[position_ + i];
  }
  std::memcpy(&value, &bits, 8);
  position_ += 8;
  return true;
}

bool KSWFRAWData::ReadABCString(std::string& value) {
  value.clear();
  std::uint32_t length = 0;
  // Fits comes before Charge, so a length beyond the block costs no budget.
  if (!ReadU30(length) || !Fits(length, size_) || !KSWFMemoryBudget::Charge(length)) {
    return false;
  }
  value.assign(reinterpret_cast<const char*>(block_ + position_), length);
  position_ += length;
  return true;
}

bool KSWFRAWData::ReadU30List(std::vector<std::uint32_t>& values) {
  values.clear();
  std::uint32_t count = 0;
  if (!ReadU30(count)) {
    return false;
  }
  // The count is not used to reserve memory: each value takes at least one byte, so a count larger
  // than the data ends in a failed read with the list partly filled.
  for (std::uint32_t i = 0; i < count; i++) {
    if (!AppendReadElement(values) || !ReadU30(values.back())) {
      return false;
    }
  }
  return true;
}

bool KSWFRAWData::ReadByteVector(std::uint32_t count, std::vector<std::uint8_t>& bytes) {
  if (!Fits(count, size_) || !KSWFMemoryBudget::Charge(count)) {
    return false;
  }
  const std::uint8_t* start = block_ + position_;
  if (!TryAllocate([&] { bytes.assign(start, start + count); })) return false;
  position_ += count;
  return true;
}

bool KSWFRAWData::WriteU30List(const std::vector<std::uint32_t>& values) {
  // WriteU30 is virtual and fails in this class, so even an empty list needs a derived stream that
  // overrides it.
  if (values.size() > 0xFFFFFFFFu || !WriteU30(static_cast<std::uint32_t>(values.size()))) {
    return false;
  }
  for (std::uint32_t value : values) {
    if (!WriteU30(value)) {
      return false;
    }
  }
  return true;
}

bool KSWFRAWData::WriteUI8(std::uint8_t value) {
  if (!FitsWrite(1)) {
    return false;
  }
  block_[position_++] = value;
  return true;
}

bool KSWFRAWData::WriteBits(std::uint32_t count, std::uint32_t value) {
  if (count > 32 || storage_ != nullptr) {
    return false;
  }
  for (std::uint32_t i = 0; i < count; i++) {
    if (position_ >= size_) {
      return false;
    }
    std::uint32_t bit = (value >> (count - 1 - i)) & 1u;
    // The bit is ORed in and cannot clear an old one, so the block must start as zeros, as Create
    // leaves it. Writing 20 in 5 bits (10100) into a zero byte gives 0xA0.
    block_[position_] = static_cast<std::uint8_t>(block_[position_] | (bit << (7 - bitPosition_)));
    if (++bitPosition_ == 8) {
      bitPosition_ = 0;
      position_++;
    }
  }
  return true;
}

bool KSWFRAWData::WriteBytes(std::uint32_t count, const void* source) {
  // A null source fails even for a count of 0, so callers skip the call for an empty vector, whose
  // data() may be null.
  if (source == nullptr || !FitsWrite(count)) {
    return false;
  }
  if (count > 0) {
    std::memcpy(block_ + position_, source, count);
  }
  position_ += count;
  return true;
}

bool KSWFRAWData::WriteUI16(std::uint16_t value) {
  if (!FitsWrite(2)) {
    return false;
  }
  block_[position_] = static_cast<std::uint8_t>(value);
  block_[position_ + 1] = static_cast<std::uint8_t>(value >> 8);
  position_ += 2;
  return true;
}

bool KSWFRAWData::WriteUI32(std::uint32_t value) {
  if (!FitsWrite(4)) {
    return false;
  }
  for (int i = 0; i < 4; i++) {
    block_[position_ + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  position_ += 4;
  return true;
}

// nbits must be 0 to 31, since five bits store it. A negative value keeps its low bits: -2 in 5
// bits is 11110. Fields of 15 bits make 65 bits in all, so 9 bytes must be left.
bool KSWFRAWData::WriteRect(std::uint32_t nbits, std::int32_t xmin, std::int32_t xmax,
                            std::int32_t ymin, std::int32_t ymax) {
  if (!WriteBits(5, nbits)) {
    return false;
  }
  for (std::int32_t v : {xmin, xmax, ymin, ymax}) {
    if (!WriteBits(nbits, static_cast<std::uint32_t>(v))) {
      return false;
    }
  }
  AlignToByte();
  return true;
}

// From here on the writers refuse and leave block and position alone; a stream that has to write
// these formats needs a derived class with its own overrides.
bool KSWFRAWData::WriteMatrix(const KSWFMatrix&) { return false; }
bool KSWFRAWData::WriteColorTransform(const KSWFColorTransform&) { return false; }
bool KSWFRAWData::WriteRGB(const KSWFRGB&) { return false; }
bool KSWFRAWData::WriteString(const std::string&) { return false; }
bool KSWFRAWData::WriteABCU8(std::uint8_t) { return false; }
bool KSWFRAWData::WriteU30(std::uint32_t) { return false; }
bool KSWFRAWData::WriteEncodedU32(std::uint32_t) { return false; }
bool KSWFRAWData::WriteS24(std::uint32_t) { return false; }
bool KSWFRAWData::WriteABCU32(std::uint32_t) { return false; }
bool KSWFRAWData::WriteD64(double) { return false; }
bool KSWFRAWData::WriteABCString(std::string) { return false; }
