/*
 * Implements a write stream whose block grows as data arrives. Byte-wise writers get space from
 * MakeRoom and copy with Put, while WriteBits sets single bits and calls Grow itself; the
 * composite writers build on these two paths. The block must be zero behind the written part,
 * since WriteBits only ORs ones into it. A run of bits must end with AlignToByte before bytes
 * follow, because Put writes at the current byte whatever bits are pending there. A composite
 * write that fails may leave its earlier parts in the stream.
 */
#include "swf/kswfextrawdata.h"

#include <cstdlib>
#include <cstring>

#include "core/klog.h"
#include "core/kmemory.h"

// Closes a partly filled byte: its unused low bits stay zero and the size now includes it. On a
// byte boundary nothing changes, so a second call adds no byte.
void KSWFExtRAWData::AlignToByte() {
  if (bitPosition_ != 0) {
    position_++;
    bitPosition_ = 0;
    size_ = position_;
  }
}

void KSWFExtRAWData::Clear() {
  KSWFRAWData::Clear();
  capacity_ = 0;
}

bool KSWFExtRAWData::Create(std::uint32_t size) {
  if (size == 0) {
    WriteErrorLog("Cannot create 0 size RAW data");
    return false;
  }
  Empty();
  capacity_ = 0;
  // Zeroed memory is required here, as WriteBits never clears a bit.
  block_ = static_cast<std::uint8_t*>(std::calloc(size, 1));
  if (block_ == nullptr) {
    // Counted as the helpers count theirs (RanOutOfMemory).
    ++AllocationFailures();
    WriteErrorLog("Memory alloc error. Size: %u", size);
    return false;
  }
  capacity_ = size;
  return true;
}

// Fills the new block before releasing the old one, so a failed allocation leaves the stream
// intact. With zero steps the capacity stays and the result is just a private copy.
bool KSWFExtRAWData::Grow(std::uint64_t steps) {
  std::uint64_t capacity = std::uint64_t(capacity_) + steps * GrowStep;
  if (capacity > 0xFFFFFFFFu) {
    WriteErrorLog("Cannot create expanded RAW data");
    return false;
  }
  auto* block = static_cast<std::uint8_t*>(std::calloc(static_cast<size_t>(capacity), 1));
  if (block == nullptr) {
    ++AllocationFailures();
    WriteErrorLog("Cannot create expanded RAW data");
    return false;
  }
  if (block_ != nullptr && capacity_ > 0) {
    std::memcpy(block, block_, capacity_);
  }
  ReleaseBlock();
  block_ = block;
  capacity_ = static_cast<std::uint32_t>(capacity);
  return true;
}

// The 64-bit sum cannot wrap. At position 16380 with a capacity of 16384, three bytes fit, but
// four would leave no free byte and add one step, giving 32768. An empty stream asked for 40000
// bytes takes 40000 / 16384 + 1 = 3 steps, or 49152 bytes.
bool KSWFExtRAWData::MakeRoom(std::uint64_t k) {
  std::uint64_t end = std::uint64_t(position_) + k;
  if (end < capacity_ && storage_ == nullptr) {
    return true;
  }
  if (end < capacity_) {
    return Grow(0);  // a private copy before writing into shared bytes
  }
  // As many steps as it takes, in one allocation: the block always keeps at
  // least one free byte behind the last write.
  std::uint64_t steps = (end - capacity_) / GrowStep + 1;
  return Grow(steps);
}

// The caller must have made room. The size is set to the new position, so the end of the latest
// write is the end of the data.
void KSWFExtRAWData::Put(const void* bytes, std::uint32_t count) {
  if (count > 0) {
    std::memcpy(block_ + position_, bytes, count);
  }
  position_ += count;
  size_ = position_;
}

bool KSWFExtRAWData::WriteUI8(std::uint8_t value) {
  if (!MakeRoom(1)) {
    return false;
  }
  Put(&value, 1);
  return true;
}

// Writes the lowest `count` bits of the value, highest first, filling each byte from its top bit
// down: three bits of 5 on a byte boundary give 0xA0. More than 32 is refused, as the shift would
// exceed the value's width.
bool KSWFExtRAWData::WriteBits(std::uint32_t count, std::uint32_t value) {
  if (count > 32) {
    return false;
  }
  for (std::uint32_t i = 0; i < count; i++) {
    // Tested for each bit, because completing a byte may move the position to the end of the
    // block. Shared bytes are replaced by a private block before the first bit is set.
    if ((position_ >= capacity_ || storage_ != nullptr) && !Grow(1)) {
      return false;
    }
    std::uint32_t bit = (value >> (count - 1 - i)) & 1u;
    block_[position_] = static_cast<std::uint8_t>(block_[position_] | (bit << (7 - bitPosition_)));
    if (++bitPosition_ == 8) {
      bitPosition_ = 0;
      position_++;
      size_ = position_;
    }
  }
  return true;
}

// A null source fails even for a count of zero; otherwise a zero count succeeds without
// allocating.
bool KSWFExtRAWData::WriteBytes(std::uint32_t count, const void* source) {
  if (source == nullptr) {
    return false;
  }
  if (count == 0) {
    return true;
  }
  if (!MakeRoom(count)) {
    return false;
  }
  Put(source, count);
  return true;
}

bool KSWFExtRAWData::WriteUI16(std::uint16_t value) {
  std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
  if (!MakeRoom(2)) {
    return false;
  }
  Put(bytes, 2);
  return true;
}

bool KSWFExtRAWData::WriteUI32(std::uint32_t value) {
  std::uint8_t bytes[4];
  // Low byte first: 0x12345678 is written as 78 56 34 12.
  for (int i = 0; i < 4; i++) {
    bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  if (!MakeRoom(4)) {
    return false;
  }
  Put(bytes, 4);
  return true;
}

// Absent scale or rotation costs only its flag bit, whereas the translation width is written in
// any case. A matrix with none of the three takes 1 + 1 + 5 bits, padded to one byte.
bool KSWFExtRAWData::WriteMatrix(const KSWFMatrix& m) {
  auto bits = [this](std::int32_t n, std::int32_t v) {
    // The cast keeps the two's complement pattern, so -3 in five bits becomes 11101. A negative
    // width turns into a huge count, which WriteBits refuses.
    return WriteBits(static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(v));
  };
  if (!bits(1, m.hasScale)) {
    return false;
  }
  if (m.hasScale &&
      (!bits(5, m.scaleBits) || !bits(m.scaleBits, m.scaleX) || !bits(m.scaleBits, m.scaleY))) {
    return false;
  }
  if (!bits(1, m.hasRotate)) {
    return false;
  }
  if (m.hasRotate && (!bits(5, m.rotateBits) || !bits(m.rotateBits, m.rotateSkew0) ||
                      !bits(m.rotateBits, m.rotateSkew1))) {
    return false;
  }
  if (!bits(5, m.translateBits)) {
    return false;
  }
  if (m.translateBits != 0 &&
      (!bits(m.translateBits, m.translateX) || !bits(m.translateBits, m.translateY))) {
    return false;
  }
  AlignToByte();
  return true;
}

// The add flag precedes the multiply flag, but the multiply values precede the add values. With
// both present and nbits 9, this makes 6 + 36 + 36 = 78 bits, padded to ten bytes.
bool KSWFExtRAWData::WriteColorTransform(const KSWFColorTransform& c) {
  auto bits = [this](std::int32_t n, std::int32_t v) {
    return WriteBits(static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(v));
  };
  if (!bits(1, c.hasAdd) || !bits(1, c.hasMult) || !bits(4, c.nbits)) {
    return false;
  }
  if (c.hasMult && (!bits(c.nbits, c.redMult) || !bits(c.nbits, c.greenMult) ||
                    !bits(c.nbits, c.blueMult) || !bits(c.nbits, c.alphaMult))) {
    return false;
  }
  if (c.hasAdd && (!bits(c.nbits, c.redAdd) || !bits(c.nbits, c.greenAdd) ||
                   !bits(c.nbits, c.blueAdd) || !bits(c.nbits, c.alphaAdd))) {
    return false;
  }
  AlignToByte();
  return true;
}

bool KSWFExtRAWData::WriteRGB(const KSWFRGB& color) {
  return WriteUI8(color.red) && WriteUI8(color.green) && WriteUI8(color.blue);
}

bool KSWFExtRAWData::WriteString(const std::string& value) {
  // Room for the text and its closing zero is made at once, so neither Put below can run short.
  if (!MakeRoom(std::uint64_t(value.size()) + 1)) {
    return false;
  }
  Put(value.data(), static_cast<std::uint32_t>(value.size()));
  const std::uint8_t zero = 0;
  Put(&zero, 1);
  return true;
}

bool KSWFExtRAWData::WriteABCU8(std::uint8_t value) { return WriteUI8(value); }

bool KSWFExtRAWData::WriteU30(std::uint32_t value) { return WriteEncodedU32(value); }

// Writes seven bits per byte, lowest group first, with the top bit set while more follow: 300
// becomes AC 02. The loop tests at its end so that 0 still yields one byte; a full 32-bit value
// takes five.
bool KSWFExtRAWData::WriteEncodedU32(std::uint32_t value) {
  do {
    std::uint8_t byte = value & 0x7F;
    value >>= 7;
    if (value != 0) {
      byte |= 0x80;
    }
    if (!WriteUI8(byte)) {
      return false;
    }
  } while (value != 0);
  return true;
}

// Keeps the low 24 bits, low byte first, so the 32-bit pattern of -2 becomes FE FF FF.
bool KSWFExtRAWData::WriteS24(std::uint32_t value) {
  return WriteABCU8(static_cast<std::uint8_t>(value)) &&
         WriteABCU8(static_cast<std::uint8_t>(value >> 8)) &&
         WriteABCU8(static_cast<std::uint8_t>(value >> 16));
}

bool KSWFExtRAWData::WriteABCU32(std::uint32_t value) { return WriteEncodedU32(value); }

bool KSWFExtRAWData::WriteD64(double value) {
  std::uint64_t bits = 0;
  // Copies the bit pattern without converting the number; 1.0 ends up as six zero bytes, then F0
  // 3F.
  std::memcpy(&bits, &value, 8);
  std::uint8_t bytes[8];
  for (int i = 0; i < 8; i++) {
    bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
  if (!MakeRoom(8)) {
    return false;
  }
  Put(bytes, 8);
  return true;
}

// The prefix counts bytes and no zero follows, so "ab" becomes 02 61 62 and zeros inside the text
// survive.
bool KSWFExtRAWData::WriteABCString(std::string value) {
  if (value.size() > 0xFFFFFFFFu || !WriteU30(static_cast<std::uint32_t>(value.size()))) {
    return false;
  }
  return WriteBytes(static_cast<std::uint32_t>(value.size()), value.data());
}
