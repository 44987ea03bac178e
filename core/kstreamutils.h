#pragma once

#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>

class KColor;
class KPoint;
class KUVCoordinates;
class KVector;

// The save and load primitives of the scene document. Every persistent class
// turns its fields into bytes and back only through these, so they fix the
// encoding of the file:
//
//   bool      1 byte, 1 for true and 0 for false; only the byte 1 reads as true
//   int       4 bytes, two's complement, little-endian
//   unsigned  4 bytes, little-endian
//   float     4 bytes, IEEE 754 single precision, little-endian
//   string    unsigned 32-bit length n, then the n bytes, no terminator; the
//             text read back ends at the first zero byte among the n bytes
//   raw block the n bytes as they lie in memory
//   KPoint, KVector   x, y, z as floats (12 bytes)
//   KUVCoordinates    u, v as floats (8 bytes)
//   KColor    the int KColor::ToRGB, 0x00RRGGBB (bytes blue, green, red, 0);
//             alpha is not stored and reads back as 1
//
// Every primitive but Skip adds the size of its field to the caller's counter
// (before it writes or reads, so a failed field is counted too); a writer can
// thus measure a record by writing it to a KCountingStream and get the same
// total as in the real run. On failure a primitive writes the caller's message to the log as
// one line, verbatim, and returns false; the stream stays failed, so callers
// stop at the first false.
//
// The load primitives and Skip read through a KRecordReader of the stream
// alone (core/krecordreader.h), which record readers use directly.
//
// The output of a measuring run: on it every save primitive only counts,
// and whatever else arrives there is dropped (and counted in Dropped, which
// stays 0 for a writer that measures through the primitives alone). Only the
// stream says whether a run measures: there is no mode to switch on or off.
class KCountingStream : public std::ostream {
 public:
  KCountingStream() : std::ostream(&buffer_) {}
  std::uint64_t Dropped() const { return buffer_.dropped; }

  class Buffer : public std::streambuf {
   public:
    std::uint64_t dropped = 0;

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char_type* data, std::streamsize count) override;
  };

 private:
  Buffer buffer_;
};

class KStreamUtils {
 public:
  // Whether out is a KCountingStream (a measuring run).
  static bool IsCountOnly(const std::ostream& out);

  // Raw blocks. A negative size is refused (message, false) and not counted.
  static bool Save(std::ostream& out, int& counter, const void* data, int size,
                   const char* message);
  static bool Load(std::istream& in, int& counter, void* data, int size, const char* message);

  static bool Save(std::ostream& out, int& counter, bool value, const char* message);
  static bool Save(std::ostream& out, int& counter, int value, const char* message);
  static bool Save(std::ostream& out, int& counter, unsigned int value, const char* message);
  static bool Save(std::ostream& out, int& counter, float value, const char* message);
  static bool Save(std::ostream& out, int& counter, const std::string& value, const char* message);
  static bool Save(std::ostream& out, int& counter, const KPoint& value, const char* message);
  static bool Save(std::ostream& out, int& counter, const KVector& value, const char* message);
  static bool Save(std::ostream& out, int& counter, const KUVCoordinates& value,
                   const char* message);
  static bool Save(std::ostream& out, int& counter, const KColor& value, const char* message);
  // A text of the model (UTF-8) as the document holds texts: a string of
  // bytes of the Western code page (KTextEncoding::ToWestern), a character
  // the code page lacks written as '?'. Whoever saves such a text keeps it
  // whole elsewhere (the scene document's chunk of texts).
  static bool SaveText(std::ostream& out, int& counter, const std::string& text,
                       const char* message);
  // A text given as a character pointer would otherwise be saved as a bool.
  static bool Save(std::ostream& out, int& counter, const char* value,
                   const char* message) = delete;

  static bool Load(std::istream& in, int& counter, bool& value, const char* message);
  static bool Load(std::istream& in, int& counter, int& value, const char* message);
  static bool Load(std::istream& in, int& counter, unsigned int& value, const char* message);
  static bool Load(std::istream& in, int& counter, float& value, const char* message);
  // A failed read may leave the first components of a point, vector or pair
  // written; a colour is replaced whole (alpha 1) or not at all.
  static bool Load(std::istream& in, int& counter, KPoint& value, const char* message);
  static bool Load(std::istream& in, int& counter, KVector& value, const char* message);
  static bool Load(std::istream& in, int& counter, KUVCoordinates& value, const char* message);
  static bool Load(std::istream& in, int& counter, KColor& value, const char* message);
  // The string reader never trusts the stored length: a text longer than
  // 64 KiB must fit in what is left of the stream, or it fails before
  // anything is allocated for it (message, then "KStreamUtils::Load Memory
  // error"; the counter has grown by 4 only), as does the length 0xFFFFFFFF.
  // On a stream that cannot tell how much is left, a long text is read in
  // bounded pieces, so memory grows only with the bytes that arrive. A
  // shorter text that runs past the end fails as a short read.
  static bool Load(std::istream& in, int& counter, std::string& value, const char* message);

  // Reads and drops n bytes; no counter.
  static bool Skip(std::istream& in, unsigned int n, const char* message);
};
