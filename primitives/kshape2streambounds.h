#pragma once

#include <cstdint>
#include <iosfwd>

// How many bytes a reader of a profile record may still take: never more
// than what is left of its body, nor more than the stream still holds, so a
// stored count can be checked before anything is allocated for it.
class KShape2StreamBounds {
 public:
  // Bytes left in a stream that can tell (a file or a string), else -1.
  static std::int64_t StreamLeft(std::istream& in);
  // What is left of a body of size bytes after count, bounded by the stream.
  static std::int64_t Left(std::istream& in, int count, int size);
  // Whether that rest still holds a field of width bytes; logs the field's
  // message when it does not, so a short body fails on the field that does
  // not fit.
  static bool Holds(std::istream& in, int count, int size, int width, const char* message);
  // Reads a little-endian 32-bit int of the older profile records; false on
  // a short read.
  static bool ReadInt32(std::istream& in, std::int32_t& value);
};
