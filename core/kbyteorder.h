#pragma once

#include <bit>
#include <cstdint>

// Decoding of file fields held in memory, in the byte order the format
// names: for readers that read a whole record at once (KRecordReader's
// ReadBytes) and then take its fields apart. The pointer must hold the
// field's bytes.

inline std::uint16_t LoadLittleU16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

inline std::uint32_t LoadLittleU32(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

inline std::uint16_t LoadBigU16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

inline std::uint32_t LoadBigU32(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
         std::uint32_t{p[3]};
}

inline float LoadLittleFloat(const unsigned char* p) {
  return std::bit_cast<float>(LoadLittleU32(p));
}

inline float LoadBigFloat(const unsigned char* p) { return std::bit_cast<float>(LoadBigU32(p)); }
