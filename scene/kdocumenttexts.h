#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// The texts of one object that the Western code page cannot hold, kept
// whole in a sub-chunk of the object's container (DocTexts).
//
// The object's own bodies keep their texts as they always have, a string of
// bytes of the Western code page, where a character the code page lacks is
// written as '?' (KStreamUtils::SaveText): a reader that does not know this
// sub-chunk skips it, as it skips every sub-chunk it does not take, and
// reads those texts. The sub-chunk is written only for an object with such a
// text, so a document whose texts the code page holds is written as it
// always was.
//
// Its body is a list of entries to its end, each
//
//   uint32  the id of the sub-chunk whose field the entry gives in full
//   uint32  the field's number in that sub-chunk (as its messages number it)
//   string  the text in UTF-8 (uint32 length, the bytes)
//
// An entry replaces the field only when the text, written in the code page
// as the body writes it, is what the body holds: a program that changed the
// field without knowing the sub-chunk (and copied the sub-chunk unread) has
// the last word.
class KDocumentTexts {
 public:
  struct Entry {
    std::uint32_t chunk = 0;
    std::uint32_t field = 0;
    std::string text;
  };

  // Adds a field's text when the code page lacks one of its characters.
  void Add(std::uint32_t chunk, std::uint32_t field, const std::string& text);
  bool Empty() const { return entries_.empty(); }
  const std::vector<Entry>& Entries() const { return entries_; }

  // The body of the sub-chunk.
  bool Save(std::ostream& out, int& counter) const;
  // Reads the body of a sub-chunk (its entries added to those read before);
  // a body cut inside an entry fails, logged.
  bool Load(std::string_view body);

  // The field of a body as read (value), replaced by the entry for it when
  // there is one and it agrees with the field.
  void Restore(std::uint32_t chunk, std::uint32_t field, std::string& value) const;

 private:
  std::vector<Entry> entries_;
};
