#include "import/kimportxbinarytokens.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/kmemory.h"
#include "core/krecordreader.h"

namespace {

// Values of a list are read in pieces of this many bytes.
constexpr std::size_t ListPiece = 64 * 1024;

}  // namespace

bool KImportXBinaryTokens::AtEnd() const { return !reader_.Holds(2); }

bool KImportXBinaryTokens::ReadCode(std::uint16_t& code) {
  if (reader_.Failed() || AtEnd()) return false;
  return reader_.Read(code, "Token read error");
}

bool KImportXBinaryTokens::Fail(const char* message) { return reader_.Fail(message); }

bool KImportXBinaryTokens::Failed() const { return reader_.Failed(); }

bool KImportXBinaryTokens::CheckCode(std::uint16_t expected, bool tokenRead, const char* readError,
                                     const char* tokenError) {
  if (tokenRead) return !reader_.Failed();
  std::uint16_t code = 0;
  if (!reader_.Read(code, readError)) return false;
  if (code != expected) return reader_.Fail(tokenError);
  return true;
}

bool KImportXBinaryTokens::ReadText(std::string& value, const char* readError) {
  std::int32_t count = 0;
  if (!reader_.Read(count, readError)) return false;
  if (count <= 0) return true;  // a count with the top bit set reads nothing
  if (!reader_.Holds(count)) return reader_.FailCount(count, 1, readError);
  if (!TryAllocate([&] { value.resize(static_cast<std::size_t>(count)); }))
    return reader_.Fail(readError);
  return reader_.ReadBytes(value.data(), value.size(), readError);
}

bool KImportXBinaryTokens::ImportBinTokenName(std::string& value, bool tokenRead) {
  value.clear();
  return CheckCode(TokenName, tokenRead, "ImportBinTokenName read error",
                   "ImportBinTokenName token error") &&
         ReadText(value, "ImportBinTokenName read error");
}

bool KImportXBinaryTokens::ImportBinTokenString(std::string& value, bool tokenRead) {
  value.clear();
  const char* readError = "ImportBinTokenString read error";
  std::uint16_t terminator = 0;
  return CheckCode(TokenString, tokenRead, readError, "ImportBinTokenString token error") &&
         ReadText(value, readError) && reader_.Read(terminator, readError);
}

bool KImportXBinaryTokens::ImportBinTokenGUID(bool tokenRead) {
  const char* readError = "ImportBinTokenGUID read error";
  return CheckCode(TokenGuid, tokenRead, readError, "ImportBinTokenGUID token error") &&
         reader_.Skip(16, readError);
}

bool KImportXBinaryTokens::ImportBinTokenInteger(bool tokenRead) {
  const char* readError = "ImportBinTokenInteger read error";
  std::uint32_t value = 0;
  return CheckCode(TokenInteger, tokenRead, readError, "ImportBinTokenInteger token error") &&
         reader_.Read(value, readError);
}

bool KImportXBinaryTokens::ImportBinTokenFloatList(std::vector<float>& values, bool tokenRead) {
  values.clear();
  const char* readError = "ImportBinTokenFloatList read error";
  std::uint32_t count = 0;
  if (!CheckCode(TokenFloatList, tokenRead, readError, "ImportBinTokenFloatList token error") ||
      !reader_.Read(count, readError))
    return false;
  const std::int64_t size = doublePrecision_ ? 8 : 4;
  if (!reader_.Holds(count, size)) return reader_.FailCount(count, size, readError);
  if (!TryAllocate([&] { values.resize(count); })) return reader_.Fail(readError);
  unsigned char piece[ListPiece];
  const std::size_t perPiece = ListPiece / static_cast<std::size_t>(size);
  for (std::size_t done = 0; done < count;) {
    const std::size_t n = std::min<std::size_t>(perPiece, count - done);
    if (!reader_.ReadBytes(piece, n * static_cast<std::size_t>(size), readError)) return false;
    for (std::size_t i = 0; i < n; ++i) {
      if (doublePrecision_) {
        std::uint64_t word = 0;
        for (int b = 7; b >= 0; --b) word = word << 8 | piece[i * 8 + static_cast<std::size_t>(b)];
        values[done + i] = static_cast<float>(std::bit_cast<double>(word));
      } else {
        std::uint32_t word = 0;
        for (int b = 3; b >= 0; --b) word = word << 8 | piece[i * 4 + static_cast<std::size_t>(b)];
        values[done + i] = std::bit_cast<float>(word);
      }
    }
    done += n;
  }
  return true;
}

bool KImportXBinaryTokens::ImportBinTokenIntegerList(std::vector<std::uint32_t>& values,
                                                     bool tokenRead) {
  values.clear();
  const char* readError = "ImportBinTokenIntegerList read error";
  std::uint32_t count = 0;
  if (!CheckCode(TokenIntegerList, tokenRead, readError, "ImportBinTokenIntegerList token error") ||
      !reader_.Read(count, readError))
    return false;
  if (!reader_.Holds(count, 4)) return reader_.FailCount(count, 4, readError);
  if (!TryAllocate([&] { values.resize(count); })) return reader_.Fail(readError);
  unsigned char piece[ListPiece];
  for (std::size_t done = 0; done < count;) {
    const std::size_t n = std::min<std::size_t>(ListPiece / 4, count - done);
    if (!reader_.ReadBytes(piece, n * 4, readError)) return false;
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned char* b = piece + i * 4;
      values[done + i] = std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 |
                         std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
    }
    done += n;
  }
  return true;
}

bool KImportXBinaryTokens::DropData(std::uint16_t code, bool& dropped) {
  dropped = code == TokenString || code == TokenIntegerList || code == TokenFloatList;
  if (code == TokenString) {
    std::string text;
    return ImportBinTokenString(text, true);
  }
  if (code == TokenIntegerList) {
    std::vector<std::uint32_t> values;
    return ImportBinTokenIntegerList(values, true);
  }
  if (code == TokenFloatList) {
    std::vector<float> values;
    return ImportBinTokenFloatList(values, true);
  }
  return true;
}

bool KImportXBinaryTokens::ImportBinTokenTemplate() {
  std::string name;
  if (!ImportBinTokenName(name, false)) return false;
  std::uint16_t code = 0;
  if (!reader_.Read(code, "ImportBinTokenTemplate read error")) return false;
  if (code != TokenOBrace) return reader_.Fail("ImportBinTokenTemplate token error");
  if (!ImportBinTokenGUID(false)) return false;
  for (;;) {
    if (!reader_.Read(code, "ImportBinTokenTemplate token end of file reached")) return false;
    if (code == TokenName) {
      if (!ImportBinTokenName(name, true)) return false;
    } else if (code == TokenInteger) {
      if (!ImportBinTokenInteger(true)) return false;
    } else if (code == TokenGuid) {
      if (!ImportBinTokenGUID(true)) return false;
    } else if ((code >= 12 && code <= 20) || (code >= 40 && code <= 52)) {
      // punctuation and type keywords carry nothing
    } else if (code == TokenCBrace) {
      return true;
    } else {
      return reader_.Fail("Unknown token found");
    }
  }
}
