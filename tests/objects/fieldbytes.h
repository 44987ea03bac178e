#pragma once

// The fields of the scene document's records as bytes, in the document's
// little-endian encoding, for golden records written out by hand.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

inline std::string Int(std::int32_t v) {
  std::string s(4, '\0');
  std::memcpy(s.data(), &v, 4);
  return s;
}
inline std::string Float(float v) { return Int(std::bit_cast<std::int32_t>(v)); }
inline std::string Bool(bool v) { return std::string(1, v ? '\1' : '\0'); }
// A text after its 32-bit length (16-bit with Text16), no terminator.
inline std::string Text32(const std::string& t) {
  return Int(static_cast<std::int32_t>(t.size())) + t;
}
inline std::string Text16(const std::string& t) {
  return std::string{static_cast<char>(t.size() & 0xFF), static_cast<char>(t.size() >> 8)} + t;
}
