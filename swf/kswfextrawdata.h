#pragma once

#include <cstdint>

#include "swf/kswfrawdata.h"

// The growing write stream: every write appends, and the block grows in
// steps of 16,384 bytes whenever a write needs room. The size counts the
// bytes written; a byte that holds pending bits counts once it is completed
// or aligned.
class KSWFExtRAWData : public KSWFRAWData {
 public:
  static constexpr std::uint32_t GrowStep = 16384;

  void AlignToByte() override;
  // Also forgets the capacity, so that the next write allocates anew.
  void Clear() override;
  bool Create(std::uint32_t size) override;
  bool WriteUI8(std::uint8_t value) override;
  bool WriteBits(std::uint32_t count, std::uint32_t value) override;
  bool WriteBytes(std::uint32_t count, const void* source) override;
  bool WriteUI16(std::uint16_t value) override;
  bool WriteUI32(std::uint32_t value) override;
  bool WriteMatrix(const KSWFMatrix& matrix) override;
  bool WriteColorTransform(const KSWFColorTransform& transform) override;
  bool WriteRGB(const KSWFRGB& color) override;
  bool WriteString(const std::string& value) override;
  bool WriteABCU8(std::uint8_t value) override;
  bool WriteU30(std::uint32_t value) override;
  bool WriteEncodedU32(std::uint32_t value) override;
  bool WriteS24(std::uint32_t value) override;
  bool WriteABCU32(std::uint32_t value) override;
  bool WriteD64(double value) override;
  bool WriteABCString(std::string value) override;

  std::uint32_t GetCapacity() const { return capacity_; }

 private:
  // Grows until k more bytes fit with at least one free byte behind them.
  bool MakeRoom(std::uint64_t k);
  bool Grow(std::uint64_t steps);
  void Put(const void* bytes, std::uint32_t count);

  std::uint32_t capacity_ = 0;
};
