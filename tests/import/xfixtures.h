/*
 * Writes DirectX .x data for the tests. Binary appends tokens to one byte string, and its methods
 * return the object so that a stream can be written as a chain of calls. Bytes() gives the bare
 * tokens, File() the same with a header in front. Nothing checks the order or the counts, so
 * broken streams can be built as easily as valid ones.
 */
#pragma once

// Builders of DirectX .x fixtures: the binary token stream written token by
// token, and the header of either form.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "import/kimportx.h"

namespace xfixtures {

// The fixed part has 12 characters, so the float size must have 4 to make the 16-byte header.
inline std::string TextHeader(const char* floats = "0032") {
  return std::string("xof 0303txt ") + floats;
}
inline std::string BinaryHeader(const char* floats = "0032") {
  return std::string("xof 0303bin ") + floats;
}

// A binary token stream.
class Binary {
 public:
  explicit Binary(bool doubles = false) : doubles_(doubles) {}

  // Low byte first: code 20 becomes the bytes 14 00 in hex.
  Binary& Code(std::uint16_t code) {
    bytes_.push_back(static_cast<char>(code & 0xFF));
    bytes_.push_back(static_cast<char>(code >> 8));
    return *this;
  }
  Binary& Word(std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<char>(value >> (8 * i)));
    return *this;
  }
  // Adds no code or count, which lets a test declare 5 characters and supply 2.
  Binary& Raw(const std::string& text) {
    bytes_ += text;
    return *this;
  }
  Binary& Name(const std::string& name) {
    return Code(KImportXBinaryTokens::TokenName)
        .Word(static_cast<std::uint32_t>(name.size()))
        .Raw(name);
  }
  Binary& String(const std::string& text) {
    return Code(KImportXBinaryTokens::TokenString)
        .Word(static_cast<std::uint32_t>(text.size()))
        .Raw(text)
        .Code(20);  // the terminator, a semicolon
  }
  Binary& Integers(std::initializer_list<std::uint32_t> values) {
    return Integers(std::vector<std::uint32_t>(values));
  }
  Binary& Integers(const std::vector<std::uint32_t>& values) {
    // The count is in values, not bytes.
    Code(KImportXBinaryTokens::TokenIntegerList).Word(static_cast<std::uint32_t>(values.size()));
    for (std::uint32_t v : values) Word(v);
    return *this;
  }
  Binary& Floats(std::initializer_list<float> values) { return Floats(std::vector<float>(values)); }
  Binary& Floats(const std::vector<float>& values) {
    Code(KImportXBinaryTokens::TokenFloatList).Word(static_cast<std::uint32_t>(values.size()));
    for (float v : values) {
      // Three values take 24 bytes as doubles and 12 as floats, with the same count of 3.
      if (doubles_) {
        const double wide = v;
        char raw[8];
        std::memcpy(raw, &wide, 8);
        bytes_.append(raw, 8);
      } else {
        char raw[4];
        std::memcpy(raw, &v, 4);
        bytes_.append(raw, 4);
      }
    }
    return *this;
  }
  Binary& Open() { return Code(KImportXBinaryTokens::TokenOBrace); }
  Binary& Close() { return Code(KImportXBinaryTokens::TokenCBrace); }

  // A reference into the object: taken from a temporary Binary, it must be used or copied within
  // the same expression.
  const std::string& Bytes() const { return bytes_; }
  // The header follows the flag that Floats() uses, so the declared and the written width agree.
  std::string File() const { return BinaryHeader(doubles_ ? "0064" : "0032") + bytes_; }

 private:
  bool doubles_;
  std::string bytes_;
};

inline bool Read(KImportX& reader, const std::string& file) {
  return reader.ReadBuffer(file.data(), file.size());
}

}  // namespace xfixtures
