/*
 * Collects full texts by chunk and field number, streams them as flat entries, and puts them back
 * into fields that were read in the narrower code page. Saving goes through Add and Save; loading
 * goes through Load, then Restore for each field.
 */
#include "scene/kdocumenttexts.h"

#include <utility>

#include "core/kmemory.h"
#include "core/krecordreader.h"
#include "core/kstreamutils.h"
#include "core/ktextencoding.h"

void KDocumentTexts::Add(std::uint32_t chunk, std::uint32_t field, const std::string& text) {
  if (KTextEncoding::IsWestern(text)) return;
  entries_.push_back(Entry{chunk, field, KTextEncoding::Normalized(text)});
}

bool KDocumentTexts::Save(std::ostream& out, int& counter) const {
  for (const Entry& entry : entries_) {
    if (!KStreamUtils::Save(out, counter, entry.chunk,
                            "KDocumentTexts Error during saving file (1)") ||
        !KStreamUtils::Save(out, counter, entry.field,
                            "KDocumentTexts Error during saving file (2)") ||
        !KStreamUtils::Save(out, counter, entry.text,
                            "KDocumentTexts Error during saving file (3)"))
      return false;
  }
  return true;
}

// Entries read before a failure stay in entries_.
bool KDocumentTexts::Load(std::string_view body) {
  KRecordReader reader(body.data(), body.size(), static_cast<std::int64_t>(body.size()),
                       "KDocumentTexts");
  while (reader.Remaining() > 0) {
    Entry entry;
    if (!reader.Read(entry.chunk, 1) || !reader.Read(entry.field, 2) ||
        !reader.ReadText(entry.text, 3))
      return false;
    // Whatever another program wrote, the model's texts are UTF-8.
    if (!AllocateOrLog("KDocumentTexts Memory error", [&] {
          entry.text = KTextEncoding::Normalized(entry.text);
          entries_.push_back(std::move(entry));
        }))
      return false;
  }
  return true;
}

// If the entry's text and the value give the same Western bytes, the entry wins: a value "a?" is
// replaced by an entry whose second character was written as '?', but a value edited to "ab"
// stays. Among several matching entries the last one is kept.
void KDocumentTexts::Restore(std::uint32_t chunk, std::uint32_t field, std::string& value) const {
  for (const Entry& entry : entries_) {
    if (entry.chunk != chunk || entry.field != field) continue;
    std::string written;
    std::string read;
    KTextEncoding::ToWestern(entry.text, written);
    KTextEncoding::ToWestern(value, read);
    if (written == read) value = entry.text;
  }
}
