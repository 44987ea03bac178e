#pragma once

// Records of the scene document as bytes: what a record writer produces
// (checked against its measuring run), fields written by hand in the
// document's little-endian encoding for golden bytes and fixtures, and a
// hex dump for the messages of a failed comparison.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "core/kbyteorder.h"
#include "core/kstreamutils.h"
#include "support/logcapture.h"

// The bytes a record writer produces, checking that a measuring run on a
// KCountingStream gives the same size.
template <class Writer>
std::string RecordBytes(Writer&& write) {
  int measured = 0;
  KCountingStream ignored;
  EXPECT_TRUE(write(ignored, measured));
  EXPECT_EQ(ignored.Dropped(), 0u);

  std::ostringstream out;
  int size = 0;
  EXPECT_TRUE(write(out, size));
  EXPECT_EQ(size, measured);
  EXPECT_EQ(static_cast<size_t>(size), out.str().size());
  return out.str();
}

inline std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned char c : bytes) {
    if (!text.empty()) text += ' ';
    text += digits[c >> 4];
    text += digits[c & 15];
  }
  return text;
}

// An output that takes a given number of bytes and then fails, as a full
// disk does.
class LimitedBuffer : public std::streambuf {
 public:
  explicit LimitedBuffer(int room) : room_(room) {}

 protected:
  int_type overflow(int_type c) override {
    if (room_ <= 0) return traits_type::eof();
    --room_;
    return c;
  }
  std::streamsize xsputn(const char_type*, std::streamsize count) override {
    const std::streamsize taken = std::min<std::streamsize>(count, std::max(room_, 0));
    room_ -= static_cast<int>(taken);
    return taken;
  }

 private:
  int room_;
};

// A record writer on an output that fails at every byte of the record in
// turn fails with the message of the field that byte belongs to
// ("<className> Error during saving file (<n>)"), logged once. widths are
// the fields' sizes in order.
template <class Writer>
void ExpectWriteFailuresNameTheirFields(Writer&& write, const std::vector<int>& widths,
                                        const std::string& className) {
  LogCapture log;
  int start = 0;
  for (std::size_t field = 1; field <= widths.size(); ++field) {
    for (int room = start; room < start + widths[field - 1]; ++room) {
      SCOPED_TRACE(testing::Message() << className << ", room for " << room << " bytes");
      log.Clear();
      LimitedBuffer buffer(room);
      std::ostream out(&buffer);
      int size = 0;
      EXPECT_FALSE(write(out, size));
      EXPECT_EQ(log.Lines(), std::vector<std::string>{className + " Error during saving file (" +
                                                      std::to_string(field) + ")"});
    }
    start += widths[field - 1];
  }
}

// Fields appended one by one, as the document stores them.
class RecordWriter {
 public:
  RecordWriter& U8(std::uint8_t value) {
    bytes_ += static_cast<char>(value);
    return *this;
  }
  RecordWriter& U16(std::uint16_t value) { return Put<2>(value, StoreLittleU16); }
  RecordWriter& U32(std::uint32_t value) { return Put<4>(value, StoreLittleU32); }
  RecordWriter& I32(std::int32_t value) { return U32(static_cast<std::uint32_t>(value)); }
  RecordWriter& F32(float value) { return Put<4>(value, StoreLittleFloat); }
  RecordWriter& Bool(bool value) { return U8(value ? 1 : 0); }
  // A text of a 32-bit length (16-bit with Text16), no terminator.
  RecordWriter& Text(const std::string& text) {
    U32(static_cast<std::uint32_t>(text.size()));
    return Raw(text);
  }
  RecordWriter& Text16(const std::string& text) {
    U16(static_cast<std::uint16_t>(text.size()));
    return Raw(text);
  }
  RecordWriter& Raw(const std::string& bytes) {
    bytes_ += bytes;
    return *this;
  }

  const std::string& Bytes() const { return bytes_; }

 private:
  // A field through core/kbyteorder.h's encoders, as the writers encode it.
  template <int N, class T>
  RecordWriter& Put(T value, void (*store)(unsigned char*, T)) {
    unsigned char field[N];
    store(field, value);
    bytes_.append(reinterpret_cast<const char*>(field), N);
    return *this;
  }

  std::string bytes_;
};
