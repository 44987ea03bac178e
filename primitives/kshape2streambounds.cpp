#include "primitives/kshape2streambounds.h"

#include <algorithm>
#include <cstring>
#include <istream>

#include "core/klog.h"

std::int64_t KShape2StreamBounds::StreamLeft(std::istream& in) {
  if (!in.good()) return -1;
  const std::streampos here = in.tellg();
  if (here == std::streampos(-1)) {
    in.clear();
    return -1;
  }
  in.seekg(0, std::ios::end);
  const std::streampos end = in.tellg();
  in.clear();
  in.seekg(here);
  if (end == std::streampos(-1)) return -1;
  return static_cast<std::int64_t>(end - here);
}

std::int64_t KShape2StreamBounds::Left(std::istream& in, int count, int size) {
  std::int64_t left = static_cast<std::int64_t>(size) - count;
  const std::int64_t stream = StreamLeft(in);
  if (stream >= 0) left = std::min(left, stream);
  return left;
}

bool KShape2StreamBounds::Holds(std::istream& in, int count, int size, int width,
                                const char* message) {
  if (Left(in, count, size) >= width) return true;
  WriteErrorLog("%s", message);
  return false;
}

bool KShape2StreamBounds::ReadInt32(std::istream& in, std::int32_t& value) {
  unsigned char bytes[4];
  in.read(reinterpret_cast<char*>(bytes), 4);
  if (in.fail() || in.gcount() != 4) return false;
  const std::uint32_t word = static_cast<std::uint32_t>(bytes[0]) |
                             static_cast<std::uint32_t>(bytes[1]) << 8 |
                             static_cast<std::uint32_t>(bytes[2]) << 16 |
                             static_cast<std::uint32_t>(bytes[3]) << 24;
  std::memcpy(&value, &word, 4);
  return true;
}
