#pragma once

#include <cstdint>
#include <string>
#include <vector>

class KRecordReader;

// The token layer of a DirectX binary file: 16-bit little-endian token codes
// and their payloads, read through a bounded record reader. Each reader
// returns true when its token was read whole; a failure writes one line and
// fails the record reader, so every later read fails silently. Counts are
// checked against the bytes left before anything is sized for them.
class KImportXBinaryTokens {
 public:
  // The codes of the format.
  static constexpr std::uint16_t TokenName = 1;
  static constexpr std::uint16_t TokenString = 2;
  static constexpr std::uint16_t TokenInteger = 3;
  static constexpr std::uint16_t TokenGuid = 5;
  static constexpr std::uint16_t TokenIntegerList = 6;
  static constexpr std::uint16_t TokenFloatList = 7;
  static constexpr std::uint16_t TokenOBrace = 10;
  static constexpr std::uint16_t TokenCBrace = 11;
  static constexpr std::uint16_t TokenTemplate = 31;

  KImportXBinaryTokens(KRecordReader& reader, bool doublePrecision)
      : reader_(reader), doublePrecision_(doublePrecision) {}

  // The next token code; false, with nothing logged, when fewer than two
  // bytes are left (the end of the file) or the reader has failed.
  bool ReadCode(std::uint16_t& code);
  bool AtEnd() const;

  bool ImportBinTokenName(std::string& value, bool tokenRead);
  bool ImportBinTokenString(std::string& value, bool tokenRead);
  bool ImportBinTokenGUID(bool tokenRead);
  bool ImportBinTokenInteger(bool tokenRead);
  bool ImportBinTokenFloatList(std::vector<float>& values, bool tokenRead);
  bool ImportBinTokenIntegerList(std::vector<std::uint32_t>& values, bool tokenRead);
  // A template declaration after its TOKEN_TEMPLATE code, up to and
  // including its closing brace.
  bool ImportBinTokenTemplate();
  // Reads and drops the payload of a string or a list after its code;
  // dropped tells whether the code was one of them.
  bool DropData(std::uint16_t code, bool& dropped);

  // Logs the message and fails the reader (the data readers' own lines).
  bool Fail(const char* message);
  bool Failed() const;

 private:
  bool CheckCode(std::uint16_t expected, bool tokenRead, const char* readError,
                 const char* tokenError);
  bool ReadText(std::string& value, const char* readError);

  KRecordReader& reader_;
  bool doublePrecision_;
};
