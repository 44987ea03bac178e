#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The encodings of the program's text. Every text of the model (names, the
// text of a 3D text, link addresses, font families) is UTF-8 in memory. The
// scene document holds its texts as bytes of the Western code page
// (windows-1252), one byte a character, as older documents do; the five
// bytes the code page leaves undefined stand for the characters of the same
// value, so that every byte string reads as a text and writes back as the
// same bytes.
//
// A text in memory that is not valid UTF-8 (bytes an older file or another
// program handed over) is never refused: each byte that is no part of a
// valid UTF-8 sequence stands for its character in the Western code page.
class KTextEncoding {
 public:
  // The character a byte of the Western code page stands for.
  static char32_t WesternCharacter(unsigned char byte);
  // The byte of the Western code page that stands for a character; -1 when
  // the code page has none.
  static int WesternByte(char32_t character);

  // Bytes of the Western code page as UTF-8.
  static std::string FromWestern(std::string_view bytes);
  // A text as bytes of the Western code page; a character the code page
  // lacks becomes Replacement. True when no character was replaced.
  static constexpr char Replacement = '?';
  static bool ToWestern(std::string_view text, std::string& bytes);
  // Whether every character of a text has a byte in the Western code page.
  static bool IsWestern(std::string_view text);

  // Decodes one character of text starting at offset at and moves at past
  // it (at must be below text.size()).
  static char32_t Next(std::string_view text, std::size_t& at);
  // The characters of a text, in order.
  static std::u32string Characters(std::string_view text);
  // Appends a character as UTF-8 (a surrogate or a value above U+10FFFF as
  // U+FFFD).
  static void Append(std::string& text, char32_t character);
  // The text as valid UTF-8 (unchanged when it is).
  static std::string Normalized(std::string_view text);
  // At most maxBytes bytes of a valid UTF-8 text, never cut inside a
  // character.
  static std::string_view Truncated(std::string_view text, std::size_t maxBytes);
};
