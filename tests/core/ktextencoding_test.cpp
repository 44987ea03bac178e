#include "core/ktextencoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(KTextEncoding, EveryByteOfTheCodePageReadsAndWritesBack) {
  std::string bytes;
  for (int b = 1; b < 256; ++b) bytes += static_cast<char>(b);
  const std::string text = KTextEncoding::FromWestern(bytes);
  EXPECT_EQ(KTextEncoding::Normalized(text), text) << "the text is valid UTF-8";
  EXPECT_TRUE(KTextEncoding::IsWestern(text));
  std::string back;
  EXPECT_TRUE(KTextEncoding::ToWestern(text, back));
  EXPECT_EQ(back, bytes);
  // The code page's own letters, and an undefined byte as its own value.
  EXPECT_EQ(KTextEncoding::FromWestern("\x80\xFC\x8A\x81"), "\xE2\x82\xAC\xC3\xBC\xC5\xA0\xC2\x81");
}

TEST(KTextEncoding, CharactersTheCodePageLacksAreReplacedAndReported) {
  const struct {
    const char* text;
    const char* bytes;
    bool whole;
  } cases[] = {
      {"\xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       "?\xF3"
       "d?",
       false},                           // Łódź
      {"\xD0\x96", "?", false},          // Ж
      {"\xF0\x9F\x99\x82", "?", false},  // a face, four bytes
      {"\xC2\x85", "?", false},          // a C1 control the code page has no byte for
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xE9 \x80", true},
      {"", "", true},
  };
  for (const auto& c : cases) {
    std::string bytes;
    EXPECT_EQ(KTextEncoding::ToWestern(c.text, bytes), c.whole) << c.text;
    EXPECT_EQ(bytes, c.bytes) << c.text;
    EXPECT_EQ(KTextEncoding::IsWestern(c.text), c.whole) << c.text;
  }
}

TEST(KTextEncoding, BytesThatAreNoUtf8StandForTheCodePagesCharacters) {
  const struct {
    std::string text;
    std::u32string characters;
  } cases[] = {
      {"A\xC5\x81", U"A\u0141"},
      {"M\xFCller", U"M\u00FCller"},                      // a lone Western byte
      {"\xC3", U"\u00C3"},                                // a sequence cut short
      {"\xC0\xAF", U"\u00C0\u00AF"},                      // an overlong slash
      {"\xED\xA0\x80", U"\u00ED\u00A0\u20AC"},            // a surrogate
      {"\xF4\x90\x80\x80", U"\u00F4\u0090\u20AC\u20AC"},  // past U+10FFFF
      {"\xF0\x9F\x99\x82", U"\U0001F642"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KTextEncoding::Characters(c.text), c.characters) << c.text;
    // Written as the code page and read back, a text of its characters is
    // the same.
    std::string bytes;
    if (KTextEncoding::ToWestern(c.text, bytes))
      EXPECT_EQ(KTextEncoding::FromWestern(bytes), KTextEncoding::Normalized(c.text));
  }
  std::string appended;
  KTextEncoding::Append(appended, 0xD800);
  KTextEncoding::Append(appended, 0x110000);
  EXPECT_EQ(appended, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(KTextEncoding, TruncationNeverCutsACharacter) {
  const std::string text = "a\xC5\x81\xF0\x9F\x99\x82";  // 1 + 2 + 4 bytes
  EXPECT_EQ(KTextEncoding::Truncated(text, 1), "a");
  EXPECT_EQ(KTextEncoding::Truncated(text, 2), "a");
  EXPECT_EQ(KTextEncoding::Truncated(text, 3), "a\xC5\x81");
  EXPECT_EQ(KTextEncoding::Truncated(text, 6), "a\xC5\x81");
  EXPECT_EQ(KTextEncoding::Truncated(text, 7), text);
  EXPECT_EQ(KTextEncoding::Truncated(text, 0), "");
}

}  // namespace
