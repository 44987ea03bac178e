#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class KColor;
class KPoint;
class KRegularFile;
class KUVCoordinates;
class KVector;

// The message of one field: its number, logged in the reader's numbered form
// "<context> Error during loading file (<number>)", or a text of its own,
// logged as it stands. Converts from both, so a read names its field as
// Read(value, 3) or Read(value, "KClass::Method Error during loading data").
class KRecordMessage {
 public:
  KRecordMessage(int field) : field_(field) {}
  KRecordMessage(const char* text) : text_(text != nullptr ? text : "") {}

  // The text to log, in the numbered form of the given context.
  std::string Format(const char* context) const;

 private:
  int field_ = 0;
  const char* text_ = nullptr;
};

// The one reader of outside bytes: every record body of the scene document,
// its version-0 layouts, the stream primitives of KStreamUtils and the
// binary model files read through it.
//
// A reader reads one body of a known size from the stream's position on (or,
// made without a size, as much as the stream holds). Every field is read
// whole or refused:
//
// - A field that the rest of the body cannot hold, or that the stream
//   cannot hold when the stream can tell its size, is refused before
//   anything is read, and a count is checked with Holds before anything is
//   allocated for it: no stored size or count is trusted.
// - The first failure is logged once (its message; a text that cannot be
//   allocated adds the memory line of the primitives) and remembered with
//   its message; every later read then returns false without reading or
//   logging, so a reader written as a chain of reads stops at the first
//   field that fails.
// - Integers, floats and the lengths of texts are little-endian unless the
//   big-endian order is chosen (the importers' formats). A bool is one byte
//   that reads as true only when it is 1.
//
// Two layouts of the scene document read their fields as they come and only
// find out at the end whether the body held them (the resource record and
// the mesh body): a reader made with Bound::AtClose checks its fields
// against the stream only, and SkipRest fails when they took more than the
// body holds. Every other body is read with Bound::EachField.
//
// Chunks: EnterChunk opens a part of the body of a given size (a sub-chunk
// of an importer's format, which nests); the reads that follow are bounded
// by it until LeaveChunk skips what the chunk has left and returns to the
// enclosing bound. The body itself is the outermost bound. Offsets and
// sizes are 64-bit counts of consumed bytes, and the reader only moves
// forward: a skip never goes back, so no chunk size can make a reader loop.
//
// A reader is made over a stream, over an open regular file (a model file
// read a block at a time, core/kregularfile.h) or over bytes in memory (a
// model file read whole with ReadRegularFile, a record's body); in memory
// the bytes are the whole source, and the reads copy from them. A record of
// many fields is best taken whole with Take, which checks it as any field
// and hands back a pointer to its bytes (where they lie in memory; from a
// stream or a file, in the reader's own room), to be taken apart with the
// decoders of core/kbyteorder.h: the same path serves every source.
//
// Consumed counts the bytes of every field the reader tried, a failed one
// whole, as the primitives count them; a refused field is not counted.
class KRecordReader {
 public:
  enum class Bound { EachField, AtClose };
  enum class ByteOrder { LittleEndian, BigEndian };

  // What Available gives when nothing bounds the reader.
  static constexpr std::int64_t NoBound = INT64_MAX;

  // A body of bodySize bytes; context names the reader in the numbered
  // messages ("KMaterial", "KGeometryResource::LoadGeometryDataBody") and
  // must outlive it.
  KRecordReader(std::istream& in, std::int64_t bodySize, const char* context,
                Bound bound = Bound::EachField);
  // A reader without a body of its own: only the stream bounds it (the
  // version-0 layouts, the stream primitives).
  KRecordReader(std::istream& in, const char* context);
  // A body of bodySize bytes at the start of the size bytes at data, which
  // must outlive the reader: the bytes are all the source holds.
  KRecordReader(const void* data, std::size_t size, std::int64_t bodySize, const char* context,
                Bound bound = Bound::EachField);
  // A body of bodySize bytes read from the file on from where its reads have
  // got to; the file, open, must outlive the reader, and what it still
  // holds is what it held when it was opened.
  KRecordReader(KRegularFile& file, std::int64_t bodySize, const char* context,
                Bound bound = Bound::EachField);

  KRecordReader(const KRecordReader&) = delete;
  KRecordReader& operator=(const KRecordReader&) = delete;

  void SetByteOrder(ByteOrder order) { order_ = order; }

  bool Failed() const { return failed_; }
  // The text logged for the first failure; empty while none.
  const std::string& FailureMessage() const { return failureMessage_; }

  // Why the first failure came, for the user's message: the source ended
  // first (a field, a skip or a chunk past its end, a count it cannot hold,
  // or any failure inside a bound that reaches past its end), memory ran
  // out, or a field or a check of the caller's refused the bytes.
  enum class Failure { None, SourceEnded, Memory, Refused };
  Failure FailureKind() const { return failure_; }
  // The bytes consumed when the first failure came: where it lies from the
  // reader's start.
  std::int64_t FailureOffset() const { return failureOffset_; }

  std::int64_t Consumed() const { return consumed_; }
  // What the innermost bound has left after the bytes consumed (negative
  // once an AtClose reader read past its body; NoBound without a body).
  std::int64_t Remaining() const;
  // Remaining, and no more than the stream still holds when it can tell.
  std::int64_t Available() const;
  // Whether count elements of elementBytes each fit in Available; a
  // negative count never fits. Logs nothing: the caller refuses the count
  // with its own message (Fail).
  bool Holds(std::int64_t count, std::int64_t elementBytes = 1) const;

  bool Read(bool& value, KRecordMessage message);
  bool Read(std::uint8_t& value, KRecordMessage message);
  bool Read(std::int16_t& value, KRecordMessage message);
  bool Read(std::uint16_t& value, KRecordMessage message);
  bool Read(std::int32_t& value, KRecordMessage message);
  bool Read(std::uint32_t& value, KRecordMessage message);
  bool Read(float& value, KRecordMessage message);
  // x, y, z (u, v) as floats, counted whole; a failed read may leave the
  // first components written.
  bool Read(KPoint& value, KRecordMessage message);
  bool Read(KVector& value, KRecordMessage message);
  bool Read(KUVCoordinates& value, KRecordMessage message);
  // The int 0x00RRGGBB through KColor(int), alpha 1; replaced whole or not
  // at all.
  bool Read(KColor& value, KRecordMessage message);

  // A text of a 32-bit length and that many bytes, taken up to the first
  // zero byte; the value is replaced only when the whole text was read. Read
  // with EachField, a length that the body cannot hold is refused like any
  // field. Read against the stream only (AtClose, no body), the length
  // 0xFFFFFFFF and a length above 64 KiB that the stream cannot hold fail
  // before anything is allocated, with the memory line of the primitives
  // after the message; on a stream that cannot tell its size a long text is
  // read in bounded pieces.
  bool ReadText(std::string& value, KRecordMessage message);
  // A text of a 16-bit length and that many bytes, up to the first zero
  // byte (the version-0 layouts): the length fails with lengthMessage, the
  // bytes with bytesMessage, a buffer that cannot be had with memoryMessage.
  bool ReadText16(std::string& value, KRecordMessage lengthMessage, KRecordMessage bytesMessage,
                  const char* memoryMessage);
  // The texts of the scene document, which holds them as bytes of the
  // Western code page: ReadText or ReadText16, the value made UTF-8
  // (KTextEncoding::FromWestern).
  bool ReadDocumentText(std::string& value, KRecordMessage message);
  bool ReadDocumentText16(std::string& value, KRecordMessage lengthMessage,
                          KRecordMessage bytesMessage, const char* memoryMessage);
  // n raw bytes as they stand.
  bool ReadBytes(void* data, std::size_t size, KRecordMessage message);
  // The next size bytes, checked and counted as ReadBytes checks them, or
  // null (logged with message) when they are refused. Over memory the
  // pointer is to the bytes where they lie, for as long as they do; over a
  // stream or a file it is to a copy in the reader's room, kept until the
  // next Take.
  const unsigned char* Take(std::size_t size, KRecordMessage message);

  // Drops n bytes; counted. Only forward: a negative size fails.
  bool Skip(std::int64_t size, KRecordMessage message);
  // Drops the bytes up to offset, a count of consumed bytes (a chunk's
  // start plus its declared size, say): refused (message) when the offset
  // lies behind the reader or past the innermost bound.
  bool SkipTo(std::int64_t offset, KRecordMessage message);
  // Drops what the innermost bound has left; fails when the fields took more
  // than it holds (AtClose). The closing step of a body.
  bool SkipRest(KRecordMessage message);

  // Opens a chunk of size bytes at the current position; refused (message)
  // when the enclosing bound cannot hold it.
  bool EnterChunk(std::int64_t size, KRecordMessage message);
  // Skips what the innermost chunk has left and closes it (message when the
  // skip fails); false when no chunk is open.
  bool LeaveChunk(KRecordMessage message);
  // How many chunks are open.
  std::size_t ChunkDepth() const { return ends_.size() - bodyBounds_; }
  // Where the innermost bound ends, as a count of consumed bytes; NoBound
  // when nothing bounds the reader.
  std::int64_t BoundEnd() const { return ends_.empty() ? NoBound : ends_.back(); }

  // Refuses the record at a check of the caller's own (a count that does not
  // fit, a value out of range): logs the message, remembers it, and fails
  // every later read. Returns false.
  bool Fail(KRecordMessage message);
  bool FailFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Refuses a count of elements that Holds turned down: as the end of the
  // source when the source cannot hold them, else as a count its bound
  // cannot hold. Returns false.
  bool FailCount(std::int64_t count, std::int64_t elementBytes, KRecordMessage message);

  // Bytes left in the stream when it can tell (a file, a string), else
  // NoBound; the stream's position and state stay as they were.
  static std::int64_t StreamLeft(std::istream& in);

 private:
  // Whether a field of size bytes may be read; refuses it otherwise.
  bool Admit(std::int64_t size, const KRecordMessage& message);
  bool ReadRaw(void* data, std::size_t size);
  bool ReadWord(std::uint32_t& value, const KRecordMessage& message);
  bool ReadHalf(std::uint16_t& value, const KRecordMessage& message);
  bool ReadFloats(float* const* parts, int count, const KRecordMessage& message);
  bool FailMemory(const KRecordMessage& message, const char* memoryMessage);
  // Fail, giving the reason; the first failure's reason stays.
  bool FailBy(Failure failure, const KRecordMessage& message);
  // Whether the source ends inside the innermost bound.
  bool SourceEndsInsideBound() const;
  // What the stream still holds after the bytes consumed, NoBound when it
  // cannot tell.
  std::int64_t StreamAvailable() const;

  std::istream* in_ = nullptr;  // null over a file or memory
  KRegularFile* file_ = nullptr;
  const unsigned char* memory_ = nullptr;
  std::size_t memorySize_ = 0;
  std::size_t memoryAt_ = 0;          // where the next byte of memory is read
  std::vector<unsigned char> taken_;  // a stream's or file's bytes handed out by Take
  const char* context_;
  Bound bound_;
  ByteOrder order_ = ByteOrder::LittleEndian;
  // The ends of the open bounds, as counts of consumed bytes: the body
  // first, then the chunks, innermost last.
  std::vector<std::int64_t> ends_;
  std::size_t bodyBounds_ = 0;  // 1 when ends_ starts with the body's end
  std::int64_t consumed_ = 0;
  // What the stream held when it was first asked, and the count then; -1
  // before the first question.
  mutable std::int64_t streamLeftAtAsk_ = -1;
  mutable std::int64_t consumedAtAsk_ = 0;
  bool failed_ = false;
  std::string failureMessage_;
  Failure failure_ = Failure::None;
  std::int64_t failureOffset_ = 0;
};
