#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The scanners of a DirectX text file, over the whole text held in memory
// (the bytes after the 16-byte header). They are forgiving: each skips what
// does not fit the item it looks for, so the separators of the format (";"
// and ","), blank lines and comments ("#" or "//" to the end of the line,
// recognised where an item may begin) need no handling by the readers.
//
// Every scanner returns false at the end of the text. The number scanners
// also return false for a number they refuse (an integer out of range, a
// value that is not finite); that refusal is logged once and Refused() then
// tells it from the end of the text.
class KImportXTextTokenizer {
 public:
  void Reset(const char* data, std::size_t size);

  bool GetChar(char& c);
  // Given the character just read: skips a comment, leaving the line break
  // that ends it in c. A single "/" is dropped (c becomes the character
  // after it).
  bool SkipComment(char& c);
  // The next word: "{" and "}" are words of their own, any other run of
  // characters up to whitespace or a brace is one word. The view points into
  // the text and stays valid until Reset.
  bool ReadName(std::string_view& token);
  // Makes the word that the last ReadName returned the next one again.
  void UngetName();
  // The "{" that opens a data object, after the object's optional name when
  // allowName is set (any word but a brace). False at another word or at the
  // end of the text.
  bool ReadOpeningBrace(bool allowName);
  // The next number: it starts at "+", "-", a digit, or a "." before a
  // digit, and is read with the full float syntax (exponents of either case
  // and sign). A ";", "," or whitespace right after it is consumed with it.
  // A sign without digits reads as 0. A number that runs to the end of the
  // text is a failure.
  bool ReadFloat(float& value);
  // The same for a signed 32-bit integer.
  bool ReadInt(int& value);
  // The text between the next pair of double quotes, without escapes.
  bool ReadString(std::string& value);
  // Skips to the end of a brace block: with inside set, to the "}" that
  // closes the block whose "{" was read already; without it, past the next
  // whole block. Braces inside strings count, braces inside comments do not.
  bool SkipBlock(bool inside);

  std::size_t BytesLeft() const { return static_cast<std::size_t>(end_ - pos_); }
  // How far into the text the scanners have got, in bytes.
  std::size_t Offset() const { return static_cast<std::size_t>(pos_ - begin_); }
  // Whether the last failure was a refused number rather than the end of the
  // text.
  bool Refused() const { return refused_; }

 private:
  // Where a number starts at pos_ - 1 (the character c just read).
  bool StartsNumber(char c, bool allowPoint) const;
  // Consumes the separator after a number that ends at p; false when the
  // number runs to the end of the text.
  bool EndNumber(const char* p);
  bool Refuse(const char* message);

  const char* begin_ = nullptr;
  const char* pos_ = nullptr;
  const char* end_ = nullptr;
  const char* lastName_ = nullptr;
  bool refused_ = false;
};
