/*
 * Reads names, numbers, strings and brace blocks out of a text in memory through one cursor, pos_,
 * which the scanners share. Characters come through GetChar, and SkipComment is applied wherever a
 * new item may start. The number readers find a start with StartsNumber, let std::from_chars parse
 * from there and leave through EndNumber or Refuse. Reset has to come first. A failing scanner
 * does not restore the cursor, so a caller cannot simply try another one at the same place.
 */
#include "import/kimportxtexttokenizer.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "core/klog.h"

namespace {

bool IsWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A character that the search for a number passes over with nothing more
// to look at: neither a possible start of a number nor of a comment.
bool PassedBeforeNumber(char c) {
  // The slash and the hash stop the fast loop so that SkipComment gets to see them; a digit inside
  // a comment would otherwise be taken for a number.
  return !(IsDigit(c) || c == '+' || c == '-' || c == '.' || c == '/' || c == '#');
}

// The separators a number may end with and take along.
bool IsSeparator(char c) { return c == ';' || c == ',' || IsWhitespace(c); }

}  // namespace

// Keeps only pointers, so the caller's buffer must outlive the scanning. lastName_ is cleared
// because it would point into the previous text.
void KImportXTextTokenizer::Reset(const char* data, std::size_t size) {
  begin_ = pos_ = data;
  end_ = data + size;
  lastName_ = nullptr;
  refused_ = false;
}

bool KImportXTextTokenizer::GetChar(char& c) {
  if (pos_ == end_) return false;
  c = *pos_++;
  return true;
}

bool KImportXTextTokenizer::SkipComment(char& c) {
  if (c == '/') {
    if (!GetChar(c)) return false;
    if (c != '/' && c != '#') return true;  // a single "/" is dropped
    if (c == '/') c = '#';
  }
  if (c != '#') return true;
  while (GetChar(c)) {
    if (c == '\r' || c == '\n') break;
  }
  return true;
}

bool KImportXTextTokenizer::ReadName(std::string_view& token) {
  char c = 0;
  for (;;) {
    if (!GetChar(c) || !SkipComment(c)) return false;
    if (!IsWhitespace(c)) break;
  }
  const char* start = pos_ - 1;
  lastName_ = start;
  if (c == '{' || c == '}') {
    token = std::string_view(start, 1);
    return true;
  }
  for (;;) {
    if (pos_ == end_) return false;
    c = *pos_;
    if (c == '{' || c == '}') break;  // left for the next word
    ++pos_;
    if (IsWhitespace(c)) {
      token = std::string_view(start, static_cast<std::size_t>(pos_ - 1 - start));
      return true;
    }
  }
  token = std::string_view(start, static_cast<std::size_t>(pos_ - start));
  return true;
}

// Works for one step and straight after ReadName: the other scanners leave lastName_ alone, so a
// later call would also rewind over what they consumed.
void KImportXTextTokenizer::UngetName() {
  if (lastName_ != nullptr) pos_ = lastName_;
  lastName_ = nullptr;
}

bool KImportXTextTokenizer::ReadOpeningBrace(bool allowName) {
  std::string_view word;
  if (!ReadName(word)) return false;
  if (word == "{") return true;
  if (!allowName || word == "}") return false;
  return ReadName(word) && word == "{";
}

bool KImportXTextTokenizer::StartsNumber(char c, bool allowPoint) const {
  if (c == '+' || c == '-' || IsDigit(c)) return true;
  return allowPoint && c == '.' && pos_ != end_ && IsDigit(*pos_);
}

bool KImportXTextTokenizer::EndNumber(const char* p) {
  // ReadFloat and ReadInt have stored the value by now, so "12" at the very end of the text sets
  // 12 and still fails.
  if (p == end_) {
    pos_ = end_;
    return false;
  }
  pos_ = IsSeparator(*p) ? p + 1 : p;
  return true;
}

bool KImportXTextTokenizer::Refuse(const char* message) {
  refused_ = true;
  WriteErrorLog("%s", message);
  return false;
}

bool KImportXTextTokenizer::ReadFloat(float& value) {
  char c = 0;
  for (;;) {
    while (pos_ != end_ && PassedBeforeNumber(*pos_)) ++pos_;
    if (!GetChar(c) || !SkipComment(c)) return false;
    if (StartsNumber(c, true)) break;
  }
  const char* start = pos_ - 1;
  // std::from_chars accepts a minus but no plus, so the plus is stepped over.
  const char* digits = *start == '+' ? start + 1 : start;
  // In "+-5" the plus reads as 0 and the minus stays for the next number, -5.
  if (*start == '+' && (digits == end_ || !(IsDigit(*digits) || *digits == '.'))) {
    value = 0.0f;  // a sign alone
    return EndNumber(digits);
  }
  float parsed = 0.0f;
  auto [end, error] = std::from_chars(digits, end_, parsed);
  if (error == std::errc::invalid_argument) {
    value = 0.0f;  // a sign alone
    return EndNumber(start + 1);
  }
  if (error == std::errc::result_out_of_range) {
    // Too small for a float is kept as the nearest float (a subnormal or
    // zero); too large is refused below.
    double wide = 0.0;
    auto [wideEnd, wideError] = std::from_chars(digits, end_, wide);
    end = wideEnd;
    if (wideError == std::errc()) {
      parsed = static_cast<float>(wide);
    } else {
      // Beyond even a double, the sign of the exponent decides: 1e-400 becomes 0, while 1e400
      // becomes infinity and is refused below.
      bool negativeExponent = false;
      for (const char* p = digits; p < wideEnd; ++p)
        if ((*p == 'e' || *p == 'E') && p + 1 < wideEnd && p[1] == '-') negativeExponent = true;
      parsed = negativeExponent ? (*digits == '-' ? -0.0f : 0.0f) : INFINITY;
    }
  }
  if (!std::isfinite(parsed))
    return Refuse("KImportXTextTokenizer::ReadFloat number is not finite");
  value = parsed;
  return EndNumber(end);
}

// "3.7" gives 3 and leaves the cursor on the point; the next ReadInt passes the point and gives 7,
// whereas ReadFloat would read 0.7.
bool KImportXTextTokenizer::ReadInt(int& value) {
  char c = 0;
  for (;;) {
    while (pos_ != end_ && PassedBeforeNumber(*pos_)) ++pos_;
    if (!GetChar(c) || !SkipComment(c)) return false;
    if (StartsNumber(c, false)) break;
  }
  const char* start = pos_ - 1;
  const char* digits = *start == '+' ? start + 1 : start;
  if (*start == '+' && (digits == end_ || !IsDigit(*digits))) {
    value = 0;
    return EndNumber(digits);
  }
  int parsed = 0;
  auto [end, error] = std::from_chars(digits, end_, parsed);
  if (error == std::errc::invalid_argument) {
    value = 0;  // a sign alone
    return EndNumber(start + 1);
  }
  // A refusal leaves the cursor just after the number's first character, so reading on would pick
  // up its tail.
  if (error == std::errc::result_out_of_range)
    return Refuse("KImportXTextTokenizer::ReadInt number out of range");
  value = parsed;
  return EndNumber(end);
}

bool KImportXTextTokenizer::ReadString(std::string& value) {
  char c = 0;
  for (;;) {
    if (!GetChar(c) || !SkipComment(c)) return false;
    if (c == '"') break;
  }
  const char* start = pos_;
  while (pos_ != end_ && *pos_ != '"') ++pos_;
  if (pos_ == end_) return false;
  value.assign(start, pos_);
  ++pos_;
  return true;
}

bool KImportXTextTokenizer::SkipBlock(bool inside) {
  // The level counted from the start of the skip; it ends at the "}" that
  // brings it to the target.
  long long level = 0;
  // With inside set, "a { } }" takes the level through 1, 0 and -1 and stops there; without it, "{
  // { } }" goes 1, 2, 1, 0.
  const long long target = inside ? -1 : 0;
  char c = 0;
  for (;;) {
    if (!GetChar(c) || !SkipComment(c)) return false;
    if (c == '{') {
      ++level;
    } else if (c == '}') {
      --level;
      if (level == target) return true;
    }
  }
}
