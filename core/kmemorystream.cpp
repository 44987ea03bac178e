/*
 * Serves a block of bytes the caller owns as a seekable input stream. The get area spans the whole
 * block from the start, so reads and seeks only move the get pointer inside it and no refill is
 * needed.
 */
#include "core/kmemorystream.h"

#include <algorithm>
#include <cstring>

KMemoryStream::Buffer::Buffer(const void* data, std::size_t size) {
  char* begin = const_cast<char*>(static_cast<const char*>(data));
  setg(begin, begin, begin + size);
}

KMemoryStream::Buffer::pos_type KMemoryStream::Buffer::seekoff(off_type offset,
                                                               std::ios_base::seekdir way,
                                                               std::ios_base::openmode) {
  off_type base = 0;
  if (way == std::ios_base::cur) base = gptr() - eback();
  if (way == std::ios_base::end) base = egptr() - eback();
  // With 10 bytes and the pointer at 4, a relative offset of 7 is refused because only 6 remain; 6
  // is allowed and lands on the end.
  const off_type length = egptr() - eback();
  // Compared before adding, so that no offset overflows.
  if (offset < -base || offset > length - base) return pos_type(off_type(-1));
  const off_type target = base + offset;
  setg(eback(), eback() + target, egptr());
  return pos_type(target);
}

KMemoryStream::Buffer::pos_type KMemoryStream::Buffer::seekpos(pos_type position,
                                                               std::ios_base::openmode mode) {
  return seekoff(off_type(position), std::ios_base::beg, mode);
}

std::streamsize KMemoryStream::Buffer::xsgetn(char_type* out, std::streamsize count) {
  const std::streamsize n = std::min<std::streamsize>(count, egptr() - gptr());
  if (n <= 0) return 0;
  std::memcpy(out, gptr(), static_cast<std::size_t>(n));
  setg(eback(), gptr() + n, egptr());
  return n;
}

KMemoryStream::KMemoryStream(const void* data, std::size_t size)
    : std::istream(nullptr), buffer_(data, size) {
  // The base class is built before buffer_, so the buffer is attached only here, which also clears
  // the badbit set by the null one.
  rdbuf(&buffer_);
}
