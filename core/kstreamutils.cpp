/*
 * Turns single values into little-endian bytes on an output stream and back. The save functions
 * reduce a value to 32-bit words or a run of bytes, add its size to the caller's counter, and then
 * stop if the stream only measures, or write otherwise. The load functions build a KRecordReader
 * for the one call, let it read the field and add the bytes it reports as consumed. A failed save
 * logs the caller's message through Fail, while a load hands the message to the reader.
 */
#include "core/kstreamutils.h"

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <typeinfo>

#include "core/kbyteorder.h"
#include "core/kcolor.h"
#include "core/klog.h"
#include "core/kpoint.h"
#include "core/krecordreader.h"
#include "core/ktextencoding.h"
#include "core/kuvcoordinates.h"
#include "core/kvector.h"

namespace {

// The counter is the caller's 32-bit int; it wraps like the unsigned sizes
// it adds up instead of overflowing.
void Count(int& counter, std::uint64_t size) {
  // Both operands go through unsigned 32 bits, where the sum wraps modulo 2^32: a counter of
  // 2147483647 plus 4 becomes -2147483645. A signed addition would be undefined there.
  counter =
      static_cast<int>(static_cast<std::uint32_t>(counter) + static_cast<std::uint32_t>(size));
}

// The message is the caller's text, logged as it is.
const char* Text(const char* message) { return message != nullptr ? message : ""; }

// The result is false in every case, so that callers can end with "Write(...) || Fail(message)"
// and log only when the write failed.
bool Fail(const char* message) {
  // The message is an argument of "%s" and not the format itself, so a percent sign in it is
  // harmless.
  WriteErrorLog("%s", Text(message));
  return false;
}

// A field read by a reader of the stream alone, with the caller's message;
// the counter grows by the bytes the reader tried, as the format says.
template <class ReadField>
bool LoadWith(std::istream& in, int& counter, const char* message, ReadField&& read) {
  KRecordReader reader(in, "");
  // The result is kept in a variable because Consumed() must be asked after the read has run and
  // before the function returns.
  const bool done = read(reader, Text(message));
  Count(counter, static_cast<std::uint64_t>(reader.Consumed()));
  return done;
}

// T selects the overload of KRecordReader::Read, and with it the layout of the field; raw blocks
// and strings need other calls and go to LoadWith directly.
template <class T>
bool LoadField(std::istream& in, int& counter, T& value, const char* message) {
  return LoadWith(in, counter, message, [&](KRecordReader& reader, const char* text) {
    return reader.Read(value, text);
  });
}

bool Write(std::ostream& out, const void* data, std::size_t size) {
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  // A stream that had already failed ignores the write and still reports fail(), so a save after a
  // failed one returns false as well.
  return !out.fail();
}

bool SaveWord(std::ostream& out, int& counter, std::uint32_t value, const char* message) {
  Count(counter, 4);
  if (KStreamUtils::IsCountOnly(out)) {
    return true;
  }
  char bytes[4];
  // The bytes are laid out explicitly and not copied from memory: 0x01020304 goes out as 04 03 02
  // 01 whatever the byte order of the machine.
  StoreLittleU32(bytes, value);
  return Write(out, bytes, 4) || Fail(message);
}

// A value of several floats: counted whole, then written part by part,
// stopping at the first part that fails.
bool SaveFloats(std::ostream& out, int& counter, std::initializer_list<float> parts,
                const char* message) {
  // Three floats add 12 here, even if the second write fails and only 4 bytes have gone out.
  Count(counter, 4 * parts.size());
  if (KStreamUtils::IsCountOnly(out)) {
    return true;
  }
  for (float part : parts) {
    char bytes[4];
    // The bits are stored unchanged, so negative zero keeps its sign; 1.0f is 0x3F800000 and goes
    // out as 00 00 80 3F.
    StoreLittleU32(bytes, std::bit_cast<std::uint32_t>(part));
    if (!Write(out, bytes, 4)) {
      return Fail(message);
    }
  }
  return true;
}

}  // namespace

// The buffer sets up no put area, so a single character put to the stream arrives here, while
// blocks go to xsputn. A call with eof carries no character: it is answered with a success value
// and not counted.
KCountingStream::Buffer::int_type KCountingStream::Buffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  ++dropped;
  return c;
}

std::streamsize KCountingStream::Buffer::xsputn(const char_type*, std::streamsize count) {
  dropped += static_cast<std::uint64_t>(count);
  // The whole block is reported as taken; a smaller number would make the stream set its bad bit
  // and the measuring run fail.
  return count;
}

bool KStreamUtils::IsCountOnly(const std::ostream& out) {
  const std::streambuf* buffer = out.rdbuf();
  // typeid of the dereferenced pointer gives the dynamic type and matches this exact class, not
  // one derived from it. The null test must come first, since typeid of a dereferenced null
  // pointer throws.
  return buffer != nullptr && typeid(*buffer) == typeid(KCountingStream::Buffer);
}

bool KStreamUtils::Save(std::ostream& out, int& counter, const void* data, int size,
                        const char* message) {
  // Refused before counting: -1 would take one off the counter and, cast to std::size_t, ask for
  // the largest block there is.
  if (size < 0) {
    return Fail(message);
  }
  Count(counter, static_cast<std::uint64_t>(size));
  if (IsCountOnly(out)) {
    return true;
  }
  return Write(out, data, static_cast<std::size_t>(size)) || Fail(message);
}

bool KStreamUtils::Load(std::istream& in, int& counter, void* data, int size, const char* message) {
  if (size < 0) {
    return Fail(message);
  }
  return LoadWith(in, counter, message, [&](KRecordReader& reader, const char* text) {
    return reader.ReadBytes(data, static_cast<std::size_t>(size), text);
  });
}

bool KStreamUtils::Save(std::ostream& out, int& counter, bool value, const char* message) {
  Count(counter, 1);
  if (IsCountOnly(out)) {
    return true;
  }
  const char byte = value ? 1 : 0;
  return Write(out, &byte, 1) || Fail(message);
}

bool KStreamUtils::Save(std::ostream& out, int& counter, int value, const char* message) {
  // The conversion is modulo 2^32, which is two's complement: -1 is stored as FF FF FF FF.
  return SaveWord(out, counter, static_cast<std::uint32_t>(value), message);
}

bool KStreamUtils::Save(std::ostream& out, int& counter, unsigned int value, const char* message) {
  return SaveWord(out, counter, value, message);
}

bool KStreamUtils::Save(std::ostream& out, int& counter, float value, const char* message) {
  return SaveWord(out, counter, std::bit_cast<std::uint32_t>(value), message);
}

bool KStreamUtils::Save(std::ostream& out, int& counter, const std::string& value,
                        const char* message) {
  // Texts longer than a 32-bit length can hold cannot be stored.
  if (value.size() > UINT32_MAX) {
    return Fail(message);
  }
  const auto size = static_cast<std::uint32_t>(value.size());
  // The text "abc" adds 4 for its length and 3 for its characters; an empty text adds 4 and stores
  // just the length.
  Count(counter, 4);
  Count(counter, size);
  if (IsCountOnly(out)) {
    return true;
  }
  char bytes[4];
  StoreLittleU32(bytes, size);
  if (!Write(out, bytes, 4)) {
    return Fail(message);
  }
  return Write(out, value.data(), size) || Fail(message);
}

bool KStreamUtils::Save(std::ostream& out, int& counter, const KPoint& value, const char* message) {
  return SaveFloats(out, counter, {value.x, value.y, value.z}, message);
}

bool KStreamUtils::Save(std::ostream& out, int& counter, const KVector& value,
                        const char* message) {
  return SaveFloats(out, counter, {value.x, value.y, value.z}, message);
}

bool KStreamUtils::Save(std::ostream& out, int& counter, const KUVCoordinates& value,
                        const char* message) {
  return SaveFloats(out, counter, {value.u, value.v}, message);
}

bool KStreamUtils::Save(std::ostream& out, int& counter, const KColor& value, const char* message) {
  return SaveWord(out, counter, static_cast<std::uint32_t>(value.ToRGB()), message);
}

bool KStreamUtils::Load(std::istream& in, int& counter, KPoint& value, const char* message) {
  return LoadField(in, counter, value, message);
}

bool KStreamUtils::Load(std::istream& in, int& counter, KVector& value, const char* message) {
  return LoadField(in, counter, value, message);
}

bool KStreamUtils::Load(std::istream& in, int& counter, KUVCoordinates& value,
                        const char* message) {
  return LoadField(in, counter, value, message);
}

bool KStreamUtils::Load(std::istream& in, int& counter, KColor& value, const char* message) {
  return LoadField(in, counter, value, message);
}

bool KStreamUtils::Load(std::istream& in, int& counter, bool& value, const char* message) {
  return LoadField(in, counter, value, message);
}

bool KStreamUtils::Load(std::istream& in, int& counter, int& value, const char* message) {
  return LoadField(in, counter, value, message);
}

bool KStreamUtils::Load(std::istream& in, int& counter, unsigned int& value, const char* message) {
  return LoadField(in, counter, value, message);
}

bool KStreamUtils::Load(std::istream& in, int& counter, float& value, const char* message) {
  return LoadField(in, counter, value, message);
}

bool KStreamUtils::SaveText(std::ostream& out, int& counter, const std::string& text,
                            const char* message) {
  std::string bytes;
  // The result is not looked at, because a replaced character is no failure here. The stored
  // length is that of the converted bytes: a text of the one character U+00E9 takes two bytes in
  // memory and one in the stream.
  KTextEncoding::ToWestern(text, bytes);
  return Save(out, counter, bytes, message);
}

bool KStreamUtils::Load(std::istream& in, int& counter, std::string& value, const char* message) {
  // The counter is fed from what the reader consumed and not from value.size(), which is smaller
  // when the text ends at a zero byte among the stored ones.
  return LoadWith(in, counter, message, [&](KRecordReader& reader, const char* text) {
    return reader.ReadText(value, text);
  });
}

bool KStreamUtils::Skip(std::istream& in, unsigned int n, const char* message) {
  // The reader is a temporary whose consumed count is dropped, so a caller whose counter should
  // cover the skipped bytes has to add n itself.
  return KRecordReader(in, "").Skip(n, Text(message));
}
