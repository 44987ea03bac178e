/*
 * Reads typed fields of a binary record from a stream, a block of memory or a regular file. A
 * fixed-size field passes Admit, which checks the bound and counts its bytes in consumed_, and
 * then ReadRaw, which fetches them from the source. The stack ends_ holds the offsets where the
 * body and the open chunks end, on the same scale as consumed_. The first failure is kept and
 * logged; after it reads return false, so a caller may chain them and look at the result once.
 */
#include "core/krecordreader.h"

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <istream>

#include "core/kcolor.h"
#include "core/klog.h"
#include "core/kmemory.h"
#include "core/kpoint.h"
#include "core/kregularfile.h"
#include "core/ktextencoding.h"
#include "core/kuvcoordinates.h"
#include "core/kvector.h"

namespace {

// Texts up to this length are read without asking the stream for its size.
constexpr std::uint32_t ShortText = 64 * 1024;

// The line the primitives add after the message of a text that cannot be
// had.
constexpr const char* TextMemoryMessage = "KStreamUtils::Load Memory error";

}  // namespace

// A message is either a text, used as it stands, or a field number: context "Mesh" and field 12
// give "Mesh Error during loading file (12)".
std::string KRecordMessage::Format(const char* context) const {
  if (text_ != nullptr) return text_;
  return std::string(context != nullptr ? context : "") + " Error during loading file (" +
         std::to_string(field_) + ")";
}

// The body's end is the bottom entry of ends_, and bodyBounds_ = 1 keeps LeaveChunk from popping
// it. Offsets count from where the reader starts, not from the start of the stream.
KRecordReader::KRecordReader(std::istream& in, std::int64_t bodySize, const char* context,
                             Bound bound)
    : in_(&in), context_(context), bound_(bound), ends_{bodySize}, bodyBounds_(1) {}

// Without a body ends_ starts empty, so Remaining answers NoBound and SkipRest does nothing until
// a chunk is entered.
KRecordReader::KRecordReader(std::istream& in, const char* context)
    : in_(&in), context_(context), bound_(Bound::AtClose) {}

// A null block counts as empty whatever size says.
KRecordReader::KRecordReader(const void* data, std::size_t size, std::int64_t bodySize,
                             const char* context, Bound bound)
    : memory_(static_cast<const unsigned char*>(data)),
      memorySize_(data != nullptr ? size : 0),
      context_(context),
      bound_(bound),
      ends_{bodySize},
      bodyBounds_(1) {}

KRecordReader::KRecordReader(KRegularFile& file, std::int64_t bodySize, const char* context,
                             Bound bound)
    : file_(&file), context_(context), bound_(bound), ends_{bodySize}, bodyBounds_(1) {}

// Measures by seeking to the end and back, and leaves the stream's state bits as they were found.
// A stream that cannot tell its position gives NoBound.
std::int64_t KRecordReader::StreamLeft(std::istream& in) {
  const std::istream::iostate state = in.rdstate();
  const std::streampos here = in.tellg();
  if (here == std::streampos(-1)) {
    in.clear(state);
    return NoBound;
  }
  in.seekg(0, std::ios::end);
  const std::streampos end = in.tellg();
  // Seeking to the end may have failed, and seekg does nothing on a failed stream, so the state is
  // restored before going back.
  in.clear(state);
  in.seekg(here);
  if (end == std::streampos(-1) || in.fail()) {
    in.clear(state);
    return NoBound;
  }
  const std::streamoff left = end - here;
  return left > 0 ? static_cast<std::int64_t>(left) : 0;
}

std::int64_t KRecordReader::Remaining() const {
  return ends_.empty() ? NoBound : ends_.back() - consumed_;
}

std::int64_t KRecordReader::StreamAvailable() const {
  // The stream is asked once; afterwards the reader counts what it took.
  if (file_ != nullptr) return file_->Left();
  if (in_ == nullptr) return static_cast<std::int64_t>(memorySize_ - memoryAt_);
  // A negative value means the stream was not asked yet. consumed_ is noted along with the answer,
  // so the two must describe the same place in the stream.
  if (streamLeftAtAsk_ < 0) {
    streamLeftAtAsk_ = StreamLeft(*in_);
    consumedAtAsk_ = consumed_;
  }
  if (streamLeftAtAsk_ == NoBound) return NoBound;
  // With 100 bytes left when consumed_ was 20, a consumed_ of 50 leaves 70. This holds only while
  // nothing else reads from the stream.
  return streamLeftAtAsk_ - (consumed_ - consumedAtAsk_);
}

std::int64_t KRecordReader::Available() const { return std::min(Remaining(), StreamAvailable()); }

bool KRecordReader::Holds(std::int64_t count, std::int64_t elementBytes) const {
  if (count < 0) return false;
  // Dividing first keeps the product below from overflowing for a huge count.
  if (elementBytes > 0 && count > NoBound / elementBytes) return false;
  return count * elementBytes <= Available();
}

// True when the bound promises more than the source has, such as 500 bytes left in a chunk and 300
// in the source. Fail uses it to tell a cut-off source from refused content.
bool KRecordReader::SourceEndsInsideBound() const {
  if (ends_.empty()) return false;
  const std::int64_t source = StreamAvailable();
  return source != NoBound && Remaining() > source;
}

bool KRecordReader::Fail(KRecordMessage message) {
  if (failed_) return false;
  return FailBy(SourceEndsInsideBound() ? Failure::SourceEnded : Failure::Refused, message);
}

// The place where a failure is recorded. Later ones are ignored, so the message and offset stay
// those of the first cause, and the constant false lets callers return the call directly.
bool KRecordReader::FailBy(Failure failure, const KRecordMessage& message) {
  if (failed_) return false;
  failed_ = true;
  failure_ = failure;
  // The offset is the start of a field that Admit refused, but lies past a field that was admitted
  // and then came up short, since Admit has counted it already.
  failureOffset_ = consumed_;
  failureMessage_ = message.Format(context_);
  WriteErrorLog("%s", failureMessage_.c_str());
  return false;
}

// Sorts a bad element count: 1000 elements of 12 bytes with 6000 bytes in the source exceed 6000 /
// 12 = 500, so the source ended. Other counts, negative ones included, are left to Fail.
bool KRecordReader::FailCount(std::int64_t count, std::int64_t elementBytes,
                              KRecordMessage message) {
  if (failed_) return false;
  const std::int64_t source = StreamAvailable();
  bool pastSource = false;
  if (count >= 0 && source != NoBound)
    pastSource = elementBytes > 0 ? count > source / elementBytes : count > source;
  return pastSource ? FailBy(Failure::SourceEnded, message) : Fail(message);
}

bool KRecordReader::FailFormat(const char* format, ...) {
  if (failed_) return false;
  char text[1024];
  va_list arguments;
  va_start(arguments, format);
  // A longer text is cut to 1023 characters and a terminator. The local array suffices because
  // FailBy formats the message into a string of its own before this returns.
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  return Fail(text);
}

bool KRecordReader::FailMemory(const KRecordMessage& message, const char* memoryMessage) {
  // Tested here as well as in FailBy, so that a later failure does not add the second log line.
  if (failed_) return false;
  FailBy(Failure::Memory, message);
  WriteErrorLog("%s", memoryMessage);
  return false;
}

bool KRecordReader::Admit(std::int64_t size, const KRecordMessage& message) {
  if (failed_) return false;
  // Only EachField stops a field before its bytes are touched. With 10 bytes left in the bound, a
  // field of 12 is Refused if the source holds 50 and SourceEnded if it holds 8. In the other mode
  // an overrun shows only when the rest is skipped.
  if (bound_ == Bound::EachField && size > Available())
    return size > StreamAvailable() ? FailBy(Failure::SourceEnded, message) : Fail(message);
  consumed_ += size;
  return true;
}

// Succeeds only when all size bytes arrive. It leaves consumed_ alone, so the caller must have
// counted the bytes.
bool KRecordReader::ReadRaw(void* data, std::size_t size) {
  if (file_ != nullptr) {
    std::size_t count = 0;
    return file_->Read(data, size, count) && count == size;
  }
  if (in_ == nullptr) {
    // A short read takes what there is, as a stream does.
    const std::size_t n = std::min(size, memorySize_ - memoryAt_);
    if (n > 0) std::memcpy(data, memory_ + memoryAt_, n);
    memoryAt_ += n;
    return n == size;
  }
  in_->read(static_cast<char*>(data), static_cast<std::streamsize>(size));
  return !in_->fail() && static_cast<std::size_t>(in_->gcount()) == size;
}

bool KRecordReader::ReadWord(std::uint32_t& value, const KRecordMessage& message) {
  unsigned char bytes[4];
  if (!ReadRaw(bytes, 4)) return FailBy(Failure::SourceEnded, message);
  // The shifts below take the lowest byte first on any host, so only big-endian data is reversed.
  // Bytes 12 34 56 78 (hex) give 0x78563412 in little-endian order and 0x12345678 in big-endian
  // order.
  if (order_ == ByteOrder::BigEndian) std::reverse(bytes, bytes + 4);
  value = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
          std::uint32_t{bytes[3]} << 24;
  return true;
}

bool KRecordReader::ReadHalf(std::uint16_t& value, const KRecordMessage& message) {
  unsigned char bytes[2];
  if (!ReadRaw(bytes, 2)) return FailBy(Failure::SourceEnded, message);
  if (order_ == ByteOrder::BigEndian) std::swap(bytes[0], bytes[1]);
  value = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
  return true;
}

bool KRecordReader::Read(bool& value, KRecordMessage message) {
  std::uint8_t byte = 0;
  if (!Read(byte, message)) return false;
  // Only the byte 1 is true; other values read as false without a failure.
  value = byte == 1;
  return true;
}

bool KRecordReader::Read(std::uint8_t& value, KRecordMessage message) {
  if (!Admit(1, message)) return false;
  unsigned char byte = 0;
  if (!ReadRaw(&byte, 1)) return FailBy(Failure::SourceEnded, message);
  value = byte;
  return true;
}

bool KRecordReader::Read(std::int16_t& value, KRecordMessage message) {
  std::uint16_t half = 0;
  if (!Read(half, message)) return false;
  // The same 16 bits are taken as signed, so 0xFFFF becomes -1.
  value = static_cast<std::int16_t>(half);
  return true;
}

bool KRecordReader::Read(std::uint16_t& value, KRecordMessage message) {
  return Admit(2, message) && ReadHalf(value, message);
}

bool KRecordReader::Read(std::int32_t& value, KRecordMessage message) {
  std::uint32_t word = 0;
  if (!Read(word, message)) return false;
  value = static_cast<std::int32_t>(word);
  return true;
}

bool KRecordReader::Read(std::uint32_t& value, KRecordMessage message) {
  return Admit(4, message) && ReadWord(value, message);
}

bool KRecordReader::Read(float& value, KRecordMessage message) {
  std::uint32_t word = 0;
  if (!Read(word, message)) return false;
  // The bits are taken over unchanged, so NaN and infinity pass through to the caller.
  value = std::bit_cast<float>(word);
  return true;
}

bool KRecordReader::ReadFloats(float* const* parts, int count, const KRecordMessage& message) {
  // The group is admitted as a whole: under EachField, a point with 8 of its 12 bytes left in the
  // bound is refused before x is read. If the source itself runs out later, the components already
  // read stay stored.
  if (!Admit(4 * count, message)) return false;
  for (int i = 0; i < count; ++i) {
    std::uint32_t word = 0;
    if (!ReadWord(word, message)) return false;
    *parts[i] = std::bit_cast<float>(word);
  }
  return true;
}

bool KRecordReader::Read(KPoint& value, KRecordMessage message) {
  float* const parts[] = {&value.x, &value.y, &value.z};
  return ReadFloats(parts, 3, message);
}

bool KRecordReader::Read(KVector& value, KRecordMessage message) {
  float* const parts[] = {&value.x, &value.y, &value.z};
  return ReadFloats(parts, 3, message);
}

bool KRecordReader::Read(KUVCoordinates& value, KRecordMessage message) {
  float* const parts[] = {&value.u, &value.v};
  return ReadFloats(parts, 2, message);
}

bool KRecordReader::Read(KColor& value, KRecordMessage message) {
  std::int32_t rgb = 0;
  if (!Read(rgb, message)) return false;
  value = KColor(rgb);
  return true;
}

// Reads a 32-bit length and then that many bytes. The caller's string is assigned only at the end,
// so a failure leaves it as it was.
bool KRecordReader::ReadText(std::string& value, KRecordMessage message) {
  std::uint32_t size = 0;
  if (!Read(size, message)) return false;
  // Whether the stream can tell that the whole text is there; a short text
  // is read as it comes, since asking a file for its size costs seeks.
  bool fits = true;
  if (bound_ == Bound::EachField) {
    // The length is checked against the bound and the source before memory is requested for it.
    if (!Holds(size)) return FailCount(size, 1, message);
  } else {
    // 0xFFFFFFFF has no room for a terminator in 32 bits.
    if (size == UINT32_MAX) return FailMemory(message, TextMemoryMessage);
    if (size > ShortText) {
      const std::int64_t left = StreamAvailable();
      if (size > left) {
        // A length the stream cannot hold: logged as the primitives log it,
        // and the source ended before the text.
        FailBy(Failure::SourceEnded, message);
        WriteErrorLog("%s", TextMemoryMessage);
        return false;
      }
      fits = left != NoBound;
    }
  }
  // Counted only after StreamAvailable may have been asked: a first ask pairs its answer with
  // consumed_, which must not yet include bytes still to be read.
  consumed_ += size;

  std::string text;
  if (fits) {
    if (!TryAllocate([&] { text.resize(size); })) return FailMemory(message, TextMemoryMessage);
    if (!ReadRaw(text.data(), size)) return FailBy(Failure::SourceEnded, message);
  } else {
    // The stream cannot tell its size: the text comes in bounded pieces, so
    // memory grows only with the bytes that arrive.
    char piece[64 * 1024];
    std::uint64_t left = size;
    while (left > 0) {
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, sizeof piece));
      if (!ReadRaw(piece, n)) return FailBy(Failure::SourceEnded, message);
      if (!TryAllocate([&] { text.append(piece, n); }))
        return FailMemory(message, TextMemoryMessage);
      left -= n;
    }
  }
  // The text ends at its first zero byte: six bytes "abc", zero, "xy" give "abc", and all six stay
  // consumed.
  text.resize(::strnlen(text.data(), text.size()));
  value = std::move(text);
  return true;
}

bool KRecordReader::ReadText16(std::string& value, KRecordMessage lengthMessage,
                               KRecordMessage bytesMessage, const char* memoryMessage) {
  std::uint16_t size = 0;
  if (!Read(size, lengthMessage) || !Admit(size, bytesMessage)) return false;
  std::string text;
  // The length has 16 bits, so at most 65535 bytes are requested. Here the memory message itself
  // becomes the failure text, while ReadText keeps the field's message and logs the memory line
  // after it.
  if (!TryAllocate([&] { text.resize(size); })) return FailBy(Failure::Memory, memoryMessage);
  if (!ReadRaw(text.data(), size)) return FailBy(Failure::SourceEnded, bytesMessage);
  text.resize(::strnlen(text.data(), text.size()));
  value = std::move(text);
  return true;
}

bool KRecordReader::ReadDocumentText(std::string& value, KRecordMessage message) {
  std::string bytes;
  if (!ReadText(bytes, message)) return false;
  std::string text;
  // The conversion needs memory of its own, so it can fail after the bytes were read; the reader
  // then stands behind the text.
  if (!TryAllocate([&] { text = KTextEncoding::FromWestern(bytes); }))
    return FailMemory(message, TextMemoryMessage);
  value = std::move(text);
  return true;
}

bool KRecordReader::ReadDocumentText16(std::string& value, KRecordMessage lengthMessage,
                                       KRecordMessage bytesMessage, const char* memoryMessage) {
  std::string bytes;
  if (!ReadText16(bytes, lengthMessage, bytesMessage, memoryMessage)) return false;
  std::string text;
  if (!TryAllocate([&] { text = KTextEncoding::FromWestern(bytes); }))
    return FailBy(Failure::Memory, memoryMessage);
  value = std::move(text);
  return true;
}

bool KRecordReader::ReadBytes(void* data, std::size_t size, KRecordMessage message) {
  // Sizes above NoBound are turned away before the cast to a signed count.
  if (size > static_cast<std::size_t>(NoBound)) return Fail(message);
  if (!Admit(static_cast<std::int64_t>(size), message)) return false;
  return ReadRaw(data, size) || FailBy(Failure::SourceEnded, message);
}

// Gives a pointer to the next bytes, or null on failure. From memory it points into the caller's
// block without a copy; from a stream or file it points into taken_, which the next Take
// overwrites.
const unsigned char* KRecordReader::Take(std::size_t size, KRecordMessage message) {
  if (size > static_cast<std::size_t>(NoBound)) {
    Fail(message);
    return nullptr;
  }
  if (!Admit(static_cast<std::int64_t>(size), message)) return nullptr;
  if (in_ == nullptr && file_ == nullptr) {
    if (size > memorySize_ - memoryAt_) {
      // The rest of the block is used up, as a short ReadRaw does.
      memoryAt_ = memorySize_;
      FailBy(Failure::SourceEnded, message);
      return nullptr;
    }
    const unsigned char* bytes = memory_ + memoryAt_;
    memoryAt_ += size;
    return bytes;
  }
  if (!TryAllocate([&] { taken_.resize(size); })) {
    FailBy(Failure::Memory, message);
    return nullptr;
  }
  if (!ReadRaw(taken_.data(), size)) {
    FailBy(Failure::SourceEnded, message);
    return nullptr;
  }
  return taken_.data();
}

bool KRecordReader::Skip(std::int64_t size, KRecordMessage message) {
  if (failed_) return false;
  // SkipRest passes a negative size when fields have read past a bound that is not checked at each
  // field; this is where that overrun becomes a failure.
  if (size < 0) return Fail(message);
  if (size == 0) return true;
  consumed_ += size;
  if (file_ != nullptr) {
    // Read through a piece of room, so that a short file fails as a short
    // read does.
    unsigned char piece[16 * 1024];
    for (std::int64_t left = size; left > 0;) {
      const auto n = static_cast<std::size_t>(std::min<std::int64_t>(left, sizeof piece));
      if (!ReadRaw(piece, n)) return FailBy(Failure::SourceEnded, message);
      left -= static_cast<std::int64_t>(n);
    }
    return true;
  }
  if (in_ == nullptr) {
    if (static_cast<std::uint64_t>(size) > memorySize_ - memoryAt_) {
      memoryAt_ = memorySize_;
      return FailBy(Failure::SourceEnded, message);
    }
    memoryAt_ += static_cast<std::size_t>(size);
    return true;
  }
  in_->ignore(static_cast<std::streamsize>(size));
  // ignore sets only eofbit when the stream runs out, so the count must be compared too.
  if (in_->fail() || in_->gcount() != static_cast<std::streamsize>(size)) {
    // Running out early leaves the stream failed, as a short read does.
    in_->setstate(std::ios::failbit);
    return FailBy(Failure::SourceEnded, message);
  }
  return true;
}

bool KRecordReader::SkipTo(std::int64_t offset, KRecordMessage message) {
  if (failed_) return false;
  // Offsets are on the scale of consumed_ and only go forward: from 40, offset 100 skips 60 bytes
  // and offset 30 fails.
  if (offset < consumed_ || offset > BoundEnd()) return Fail(message);
  return Skip(offset - consumed_, message);
}

bool KRecordReader::SkipRest(KRecordMessage message) {
  if (failed_) return false;
  if (ends_.empty()) return true;
  return Skip(Remaining(), message);
}

bool KRecordReader::EnterChunk(std::int64_t size, KRecordMessage message) {
  if (failed_) return false;
  if (size < 0) return Fail(message);
  // Unlike Admit, this checks in both bound modes, so a chunk cannot be entered with an end past
  // that of the bound around it.
  if (size > Available())
    return size > StreamAvailable() ? FailBy(Failure::SourceEnded, message) : Fail(message);
  // At offset 100 a chunk of 40 bytes pushes 140, which stays the innermost bound until LeaveChunk
  // pops it.
  ends_.push_back(consumed_ + size);
  return true;
}

// Skips what the chunk still holds and returns to the bound around it: at 120 in a chunk that ends
// at 140, 20 bytes are skipped. With no chunk open it answers false without recording a failure.
bool KRecordReader::LeaveChunk(KRecordMessage message) {
  // The body, when there is one, is not a chunk that can be left.
  if (ends_.size() <= bodyBounds_) return false;
  const bool skipped = SkipRest(message);
  // Popped after the skip, which needs this end, and also when the skip failed, so that entering
  // and leaving stay paired.
  ends_.pop_back();
  return skipped;
}
