#include "core/kstreamutils.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <istream>
#include <memory>
#include <new>
#include <optional>
#include <ostream>

#include "core/kcolor.h"
#include "core/klog.h"
#include "core/kpoint.h"
#include "core/kuvcoordinates.h"
#include "core/kvector.h"

namespace {

bool g_countOnly = false;

// Texts up to this length are read without asking the stream for its size.
constexpr std::uint32_t kShortText = 64 * 1024;

// The counter is the caller's 32-bit int; it wraps like the unsigned sizes
// it adds up instead of overflowing.
void Count(int& counter, std::uint64_t size) {
  counter = static_cast<int>(static_cast<std::uint32_t>(counter) + static_cast<std::uint32_t>(size));
}

bool Fail(const char* message) {
  // The message is the caller's text, logged as it is.
  WriteErrorLog("%s", message != nullptr ? message : "");
  return false;
}

void Encode(std::uint32_t value, char bytes[4]) {
  for (int i = 0; i < 4; ++i) {
    bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

std::uint32_t Decode(const char bytes[4]) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  }
  return value;
}

bool Write(std::ostream& out, const void* data, std::size_t size) {
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return !out.fail();
}

bool Read(std::istream& in, void* data, std::size_t size) {
  in.read(static_cast<char*>(data), static_cast<std::streamsize>(size));
  return !in.fail();
}

bool SaveWord(std::ostream& out, int& counter, std::uint32_t value, const char* message) {
  Count(counter, 4);
  if (g_countOnly) {
    return true;
  }
  char bytes[4];
  Encode(value, bytes);
  return Write(out, bytes, 4) || Fail(message);
}

bool LoadWord(std::istream& in, int& counter, std::uint32_t& value, const char* message) {
  Count(counter, 4);
  char bytes[4];
  if (!Read(in, bytes, 4)) {
    return Fail(message);
  }
  value = Decode(bytes);
  return true;
}

// A value of several floats: counted whole, then written part by part,
// stopping at the first part that fails.
bool SaveFloats(std::ostream& out, int& counter, std::initializer_list<float> parts, const char* message) {
  Count(counter, 4 * parts.size());
  if (g_countOnly) {
    return true;
  }
  for (float part : parts) {
    char bytes[4];
    Encode(std::bit_cast<std::uint32_t>(part), bytes);
    if (!Write(out, bytes, 4)) {
      return Fail(message);
    }
  }
  return true;
}

bool LoadFloats(std::istream& in, int& counter, std::initializer_list<float*> parts, const char* message) {
  Count(counter, 4 * parts.size());
  for (float* part : parts) {
    char bytes[4];
    if (!Read(in, bytes, 4)) {
      return Fail(message);
    }
    *part = std::bit_cast<float>(Decode(bytes));
  }
  return true;
}

// How many bytes the stream still holds, when it can seek; the position and
// the state are left as they were.
std::optional<std::uint64_t> BytesLeft(std::istream& in) {
  const std::istream::iostate state = in.rdstate();
  const std::streampos here = in.tellg();
  if (here == std::streampos(-1)) {
    in.clear(state);
    return std::nullopt;
  }
  in.seekg(0, std::ios::end);
  const std::streampos end = in.tellg();
  in.clear(state);
  in.seekg(here);
  if (end == std::streampos(-1) || in.fail()) {
    in.clear(state);
    return std::nullopt;
  }
  const std::streamoff left = end - here;
  return left > 0 ? static_cast<std::uint64_t>(left) : 0;
}

bool MemoryError(const char* message) {
  Fail(message);
  WriteErrorLog("KStreamUtils::Load Memory error");
  return false;
}

}  // namespace

void KStreamUtils::SetCountOnly(bool countOnly) { g_countOnly = countOnly; }

bool KStreamUtils::Save(std::ostream& out, int& counter, const void* data, int size, const char* message) {
  if (size < 0) {
    return Fail(message);
  }
  Count(counter, static_cast<std::uint64_t>(size));
  if (g_countOnly) {
    return true;
  }
  return Write(out, data, static_cast<std::size_t>(size)) || Fail(message);
}

bool KStreamUtils::Load(std::istream& in, int& counter, void* data, int size, const char* message) {
  if (size < 0) {
    return Fail(message);
  }
  Count(counter, static_cast<std::uint64_t>(size));
  return Read(in, data, static_cast<std::size_t>(size)) || Fail(message);
}

bool KStreamUtils::Save(std::ostream& out, int& counter, bool value, const char* message) {
  Count(counter, 1);
  if (g_countOnly) {
    return true;
  }
  const char byte = value ? 1 : 0;
  return Write(out, &byte, 1) || Fail(message);
}

bool KStreamUtils::Save(std::ostream& out, int& counter, int value, const char* message) {
  return SaveWord(out, counter, static_cast<std::uint32_t>(value), message);
}

bool KStreamUtils::Save(std::ostream& out, int& counter, unsigned int value, const char* message) {
  return SaveWord(out, counter, value, message);
}

bool KStreamUtils::Save(std::ostream& out, int& counter, float value, const char* message) {
  return SaveWord(out, counter, std::bit_cast<std::uint32_t>(value), message);
}

bool KStreamUtils::Save(std::ostream& out, int& counter, const std::string& value, const char* message) {
  // Texts longer than a 32-bit length can hold cannot be stored.
  if (value.size() > UINT32_MAX) {
    return Fail(message);
  }
  const auto size = static_cast<std::uint32_t>(value.size());
  Count(counter, 4);
  Count(counter, size);
  if (g_countOnly) {
    return true;
  }
  char bytes[4];
  Encode(size, bytes);
  if (!Write(out, bytes, 4)) {
    return Fail(message);
  }
  return Write(out, value.data(), size) || Fail(message);
}

bool KStreamUtils::Save(std::ostream& out, int& counter, const KPoint& value, const char* message) {
  return SaveFloats(out, counter, {value.x, value.y, value.z}, message);
}

bool KStreamUtils::Save(std::ostream& out, int& counter, const KVector& value, const char* message) {
  return SaveFloats(out, counter, {value.x, value.y, value.z}, message);
}

bool KStreamUtils::Save(std::ostream& out, int& counter, const KUVCoordinates& value, const char* message) {
  return SaveFloats(out, counter, {value.u, value.v}, message);
}

bool KStreamUtils::Save(std::ostream& out, int& counter, const KColor& value, const char* message) {
  return SaveWord(out, counter, static_cast<std::uint32_t>(value.ToRGB()), message);
}

bool KStreamUtils::Load(std::istream& in, int& counter, KPoint& value, const char* message) {
  return LoadFloats(in, counter, {&value.x, &value.y, &value.z}, message);
}

bool KStreamUtils::Load(std::istream& in, int& counter, KVector& value, const char* message) {
  return LoadFloats(in, counter, {&value.x, &value.y, &value.z}, message);
}

bool KStreamUtils::Load(std::istream& in, int& counter, KUVCoordinates& value, const char* message) {
  return LoadFloats(in, counter, {&value.u, &value.v}, message);
}

bool KStreamUtils::Load(std::istream& in, int& counter, KColor& value, const char* message) {
  std::uint32_t word = 0;
  if (!LoadWord(in, counter, word, message)) {
    return false;
  }
  value = KColor(static_cast<int>(word));
  return true;
}

bool KStreamUtils::Load(std::istream& in, int& counter, bool& value, const char* message) {
  Count(counter, 1);
  unsigned char byte = 0;
  if (!Read(in, &byte, 1)) {
    return Fail(message);
  }
  value = byte == 1;
  return true;
}

bool KStreamUtils::Load(std::istream& in, int& counter, int& value, const char* message) {
  std::uint32_t word = 0;
  if (!LoadWord(in, counter, word, message)) {
    return false;
  }
  value = static_cast<int>(word);
  return true;
}

bool KStreamUtils::Load(std::istream& in, int& counter, unsigned int& value, const char* message) {
  std::uint32_t word = 0;
  if (!LoadWord(in, counter, word, message)) {
    return false;
  }
  value = word;
  return true;
}

bool KStreamUtils::Load(std::istream& in, int& counter, float& value, const char* message) {
  std::uint32_t word = 0;
  if (!LoadWord(in, counter, word, message)) {
    return false;
  }
  value = std::bit_cast<float>(word);
  return true;
}

bool KStreamUtils::Load(std::istream& in, int& counter, std::string& value, const char* message) {
  std::uint32_t size = 0;
  if (!LoadWord(in, counter, size, message)) {
    return false;
  }
  // 0xFFFFFFFF has no room for the terminator in 32 bits: it fails before
  // any allocation.
  if (size == UINT32_MAX) {
    return MemoryError(message);
  }
  // A short text is read as it comes. A long one must fit in what the stream
  // still holds, or it fails before anything is allocated for it; asking a
  // file for its size costs seeks, so short texts do without.
  bool sizeKnownToFit = true;
  if (size > kShortText) {
    const std::optional<std::uint64_t> left = BytesLeft(in);
    if (left && size > *left) {
      return MemoryError(message);
    }
    sizeKnownToFit = left.has_value();
  }

  if (sizeKnownToFit) {
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<std::size_t>(size) + 1]());
    if (!buffer) {
      return MemoryError(message);
    }
    Count(counter, size);
    if (!Read(in, buffer.get(), size)) {
      return Fail(message);
    }
    value.assign(buffer.get(), ::strnlen(buffer.get(), size));
    return true;
  }

  // The stream cannot tell its size: take the text in bounded pieces.
  Count(counter, size);
  std::string text;
  char piece[64 * 1024];
  std::uint64_t remaining = size;
  try {
    while (remaining > 0) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, sizeof piece));
      if (!Read(in, piece, n)) {
        return Fail(message);
      }
      text.append(piece, n);
      remaining -= n;
    }
  } catch (const std::bad_alloc&) {
    return MemoryError(message);
  }
  const std::size_t zero = text.find('\0');
  if (zero != std::string::npos) {
    text.resize(zero);
  }
  value = std::move(text);
  return true;
}

bool KStreamUtils::Skip(std::istream& in, unsigned int n, const char* message) {
  if (n == 0) {
    return true;
  }
  in.ignore(static_cast<std::streamsize>(n));
  if (in.fail() || in.gcount() != static_cast<std::streamsize>(n)) {
    // Running out early leaves the stream failed, as a short read does.
    in.setstate(std::ios::failbit);
    return Fail(message);
  }
  return true;
}
