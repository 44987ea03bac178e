#pragma once

#include "swf/kswfrawdata.h"

// The growing write stream: every write appends, and the block grows in
// steps of 16,384 bytes whenever a write needs room. The size counts the
// bytes written; a byte that holds pending bits counts once it is completed
// or aligned.
class KSWFExtRAWData : public KSWFRAWData {
 public:
  static constexpr uint32_t kGrowStep = 16384;

  void AlignToByte() override;
  // Also forgets the capacity, so that the next write allocates anew.
  void Clear() override;
  bool Create(uint32_t size) override;
  bool WriteUI8(uint8_t value) override;
  bool WriteBits(uint32_t count, uint32_t value) override;
  bool WriteBytes(uint32_t count, const void* source) override;
  bool WriteUI16(uint16_t value) override;
  bool WriteUI32(uint32_t value) override;
  bool WriteMatrix(const KSWFMatrix& matrix) override;
  bool WriteColorTransform(const KSWFColorTransform& transform) override;
  bool WriteRGB(const KSWFRGB& color) override;
  bool WriteString(const std::string& value) override;
  bool WriteABCU8(uint8_t value) override;
  bool WriteU30(uint32_t value) override;
  bool WriteEncodedU32(uint32_t value) override;
  bool WriteS24(uint32_t value) override;
  bool WriteABCU32(uint32_t value) override;
  bool WriteD64(double value) override;
  bool WriteABCString(std::string value) override;

  uint32_t GetCapacity() const { return capacity_; }

 private:
  // Grows until k more bytes fit with at least one free byte behind them.
  bool MakeRoom(uint64_t k);
  bool Grow(uint64_t steps);
  void Put(const void* bytes, uint32_t count);

  uint32_t capacity_ = 0;
};
