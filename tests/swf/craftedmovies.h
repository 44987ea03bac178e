#pragma once

// Movies built to take as much memory as a loader lets them: small files
// that inflate to tens of megabytes of records which each cost the model far
// more than the bytes they take.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace swftest {

using CraftedBytes = std::vector<std::uint8_t>;

inline void CraftU16(CraftedBytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void CraftU32(CraftedBytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; i++) {
    out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
}

inline void CraftU30(CraftedBytes& out, std::uint32_t v) {
  do {
    std::uint8_t b = v & 0x7F;
    v >>= 7;
    out.push_back(static_cast<std::uint8_t>(b | (v ? 0x80 : 0)));
  } while (v);
}

// A tag record header in the long form.
inline void CraftLongHeader(CraftedBytes& out, int code, std::uint32_t length) {
  CraftU16(out, static_cast<std::uint32_t>(code) << 6 | 0x3F);
  CraftU32(out, length);
}

// A compressed movie whose body is `head`, `count` copies of `element` and
// `tail`; the body is compressed piece by piece, so that the whole inflated
// movie never exists here.
inline CraftedBytes CraftCompressedBody(const CraftedBytes& head, const CraftedBytes& element,
                                        std::uint32_t count, const CraftedBytes& tail) {
  std::uint32_t fileLength = static_cast<std::uint32_t>(
      8 + head.size() + std::uint64_t(element.size()) * count + tail.size());

  CraftedBytes out = {'C', 'W', 'S', 11};
  CraftU32(out, fileLength);
  z_stream z{};
  deflateInit(&z, 9);
  CraftedBytes chunk(1 << 16);
  auto feed = [&](const CraftedBytes& data, int flush) {
    z.next_in = const_cast<std::uint8_t*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    do {
      z.next_out = chunk.data();
      z.avail_out = static_cast<uInt>(chunk.size());
      deflate(&z, flush);
      out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
    } while (z.avail_out == 0 || (flush == Z_FINISH && z.avail_in > 0));
  };
  feed(head, Z_NO_FLUSH);
  CraftedBytes block;
  for (int i = 0; i < 4096; i++) {
    block.insert(block.end(), element.begin(), element.end());
  }
  std::uint32_t left = count;
  CraftedBytes last;
  while (left > 0) {
    if (left >= 4096) {
      feed(block, Z_NO_FLUSH);
      left -= 4096;
    } else {
      last.assign(block.begin(), block.begin() + static_cast<long>(left * element.size()));
      feed(last, Z_NO_FLUSH);
      left = 0;
    }
  }
  feed(tail, Z_FINISH);
  deflateEnd(&z);
  return out;
}

// A compressed movie of one long tag record whose body is `prefix` followed
// by `count` copies of `element` and `suffix`.
inline CraftedBytes CraftCompressedMovie(int code, const CraftedBytes& prefix,
                                         const CraftedBytes& element, std::uint32_t count,
                                         const CraftedBytes& suffix = {}) {
  std::uint64_t bodyLength = prefix.size() + std::uint64_t(element.size()) * count + suffix.size();
  CraftedBytes head = {0x00, 0x00, 0x18, 0x01, 0x00};  // RECT of bit count 0, 24 fps, one frame
  CraftLongHeader(head, code, static_cast<std::uint32_t>(bodyLength));
  head.insert(head.end(), prefix.begin(), prefix.end());
  CraftedBytes tail = suffix;
  CraftU16(tail, 0);  // End
  return CraftCompressedBody(head, element, count, tail);
}

// A DoABC body up to its block: flags 1, name "frame1", version 16/46.
inline CraftedBytes CraftDoAbcStart() {
  return {1, 0, 0, 0, 'f', 'r', 'a', 'm', 'e', '1', 0, 16, 0, 46, 0};
}

// 16 million methods of four bytes each behind an empty pool.
inline CraftedBytes CraftMethodBomb() {
  CraftedBytes prefix = CraftDoAbcStart();
  prefix.insert(prefix.end(), 7, 0);  // the pool
  CraftU30(prefix, 16000000);
  return CraftCompressedMovie(82, prefix, {0, 0, 0, 0}, 16000000);
}

// One script with 15 million method traits of four bytes each.
inline CraftedBytes CraftTraitBomb() {
  CraftedBytes prefix = CraftDoAbcStart();
  prefix.insert(prefix.end(), 7, 0);       // the pool
  prefix.insert(prefix.end(), {0, 0, 0});  // no methods, metadata or instances
  CraftU30(prefix, 1);                     // one script
  CraftU30(prefix, 0);                     // its initialiser
  CraftU30(prefix, 15000000);              // its traits
  return CraftCompressedMovie(82, prefix, {0, 1, 0, 0}, 15000000);
}

// A pool of 60 million empty strings.
inline CraftedBytes CraftStringBomb() {
  CraftedBytes prefix = CraftDoAbcStart();
  prefix.insert(prefix.end(), {0, 0, 0});  // integers, unsigned integers, doubles
  CraftU30(prefix, 60000001);
  return CraftCompressedMovie(82, prefix, {0}, 60000000);
}

// `depth` sprites, one inside the other, around one raw tag of `size` bytes.
inline CraftedBytes CraftNestedSprites(int depth, std::uint32_t size) {
  // Each sprite: long header (6), id and frame count (4), the inner record,
  // an End record (2).
  std::vector<std::uint32_t> lengths(static_cast<std::size_t>(depth) + 1);
  lengths[static_cast<std::size_t>(depth)] = size;  // the raw tag's body
  for (int level = depth - 1; level >= 0; level--) {
    lengths[static_cast<std::size_t>(level)] =
        4 + 6 + lengths[static_cast<std::size_t>(level) + 1] + 2;
  }
  CraftedBytes prefix;
  CraftedBytes suffix;
  for (int level = 0; level < depth; level++) {
    if (level > 0) {
      CraftLongHeader(prefix, 39, lengths[static_cast<std::size_t>(level)]);
    }
    CraftU16(prefix, static_cast<std::uint32_t>(level + 1));
    CraftU16(prefix, 1);
    CraftU16(suffix, 0);
  }
  CraftLongHeader(prefix, 777, size);
  return CraftCompressedMovie(39, prefix, {0x5A}, size, suffix);
}

// A movie whose body, up to the inflated cap, is nothing but ShowFrame
// records (two bytes each).
inline CraftedBytes CraftShowFrameFlood() {
  CraftedBytes head = {0x00, 0x00, 0x18, 0x01, 0x00};
  std::uint32_t count = (64u << 20) / 2 - 8;
  CraftedBytes tail;
  CraftU16(tail, 0);
  return CraftCompressedBody(head, {0x40, 0x00}, count, tail);
}

// `depth` sprites, one inside the other, around `count` ShowFrame records.
inline CraftedBytes CraftNestedShowFrames(int depth, std::uint32_t count) {
  std::vector<std::uint32_t> lengths(static_cast<std::size_t>(depth) + 1);
  lengths[static_cast<std::size_t>(depth)] = count * 2;
  for (int level = depth - 1; level >= 0; level--) {
    lengths[static_cast<std::size_t>(level)] =
        4 + lengths[static_cast<std::size_t>(level) + 1] + 2 + 6;
  }
  CraftedBytes prefix;
  CraftedBytes suffix;
  for (int level = 0; level < depth; level++) {
    if (level > 0) {
      CraftLongHeader(prefix, 39, lengths[static_cast<std::size_t>(level)] - 6);
    }
    CraftU16(prefix, static_cast<std::uint32_t>(level + 1));
    CraftU16(prefix, 1);
    CraftU16(suffix, 0);
  }
  return CraftCompressedMovie(39, prefix, {0x40, 0x00}, count, suffix);
}

}  // namespace swftest
