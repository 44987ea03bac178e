#pragma once

#include <bit>
#include <cstdint>

// Decoding and encoding of file fields held in memory, in the byte order
// the format names: for readers that read a whole record at once
// (KRecordReader's ReadBytes or Take) and then take its fields apart, and
// for writers that build a record in memory. The pointer must hold the
// field's bytes, or have room for them.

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

inline void StoreLittleU16(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

inline void StoreLittleU32(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

inline void StoreBigU16(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v >> 8);
  p[1] = static_cast<unsigned char>(v);
}

inline void StoreBigU32(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

inline void StoreLittleFloat(unsigned char* p, float v) {
  StoreLittleU32(p, std::bit_cast<std::uint32_t>(v));
}

inline void StoreBigFloat(unsigned char* p, float v) {
  StoreBigU32(p, std::bit_cast<std::uint32_t>(v));
}

// The same into a buffer of char.
inline void StoreLittleU32(char* p, std::uint32_t v) {
  StoreLittleU32(reinterpret_cast<unsigned char*>(p), v);
}
