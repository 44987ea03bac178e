/*
 * Converts text between UTF-8 and the Western code page one character at a time. Next is the
 * decoder behind each loop that reads characters from UTF-8; it moves forward on every call, so
 * those loops end, and it falls back to WesternCharacter where the bytes are not valid UTF-8.
 * WesternByte and Append are the encoders for the two forms. No state is kept between calls.
 */
#include "core/ktextencoding.h"

namespace {

// The characters of windows-1252's bytes 0x80 to 0x9F; the five bytes it
// leaves undefined keep their own value.
constexpr char32_t High1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                   0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

char32_t KTextEncoding::WesternCharacter(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return High1252[byte - 0x80];
  return byte;
}

int KTextEncoding::WesternByte(char32_t character) {
  if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
    return static_cast<int>(character);
  // The position in the table gives the byte: U+20AC at index 0 is 0x80 and U+0178 at index 31 is
  // 0x9F. U+0080 is not in the table and gives -1.
  for (int i = 0; i < 32; ++i)
    if (High1252[i] == character) return 0x80 + i;
  return -1;
}

std::string KTextEncoding::FromWestern(std::string_view bytes) {
  std::string text;
  // A lower bound only: the byte 0x80 grows to the three bytes E2 82 AC.
  text.reserve(bytes.size());
  for (const char byte : bytes) Append(text, WesternCharacter(static_cast<unsigned char>(byte)));
  return text;
}

bool KTextEncoding::ToWestern(std::string_view text, std::string& bytes) {
  // Emptied before the text is read, so text must not be a view of this same string.
  bytes.clear();
  bytes.reserve(text.size());
  bool whole = true;
  for (std::size_t at = 0; at < text.size();) {
    const int byte = WesternByte(Next(text, at));
    if (byte < 0) {
      whole = false;
      bytes += Replacement;
    } else {
      bytes += static_cast<char>(byte);
    }
  }
  return whole;
}

bool KTextEncoding::IsWestern(std::string_view text) {
  for (std::size_t at = 0; at < text.size();)
    if (WesternByte(Next(text, at)) < 0) return false;
  return true;
}

char32_t KTextEncoding::Next(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  int length = 0;
  char32_t value = 0;
  char32_t least = 0;
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  // The bytes C0 and C1 could start only overlong forms, and F5 and above only values past
  // U+10FFFF. Like stray continuation bytes they leave length at 0 and reach the fallback at the
  // end. least is the smallest value that needs the given length.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    least = 0x10000;
  }
  // A sequence cut off by the end of the text fails this test, so no byte past the end is read.
  if (length > 0 && at + static_cast<std::size_t>(length) <= text.size()) {
    bool valid = true;
    for (int i = 1; i < length && valid; ++i) {
      const auto byte = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
      valid = IsContinuation(byte);
      // Each byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
      value = value << 6 | (byte & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are no UTF-8.
    if (valid && value >= least && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) {
      at += static_cast<std::size_t>(length);
      return value;
    }
  }
  // Only the lead byte is used up, and the bytes after it are decoded afresh by the next call.
  ++at;
  return WesternCharacter(lead);
}

std::u32string KTextEncoding::Characters(std::string_view text) {
  std::u32string characters;
  characters.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) characters += Next(text, at);
  return characters;
}

void KTextEncoding::Append(std::string& text, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string KTextEncoding::Normalized(std::string_view text) {
  std::string normalized;
  normalized.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) Append(normalized, Next(text, at));
  return normalized;
}

std::string_view KTextEncoding::Truncated(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // text[end] is the first byte to be dropped; while it is a continuation byte the cut lies inside
  // a character. For E2 82 AC and a maxBytes of 2, end goes from 2 to 0 and the result is empty.
  std::size_t end = maxBytes;
  while (end > 0 && IsContinuation(static_cast<unsigned char>(text[end]))) --end;
  return text.substr(0, end);
}
