/*
 * Walks little-endian id, size and body records in a string view. A failed step leaves offset_ in
 * place, so calling Next again reports the same failure.
 */
#include "scene/kdocumentchunks.h"

std::uint32_t KDocumentChunks::Word(std::size_t at) const {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes_[at + static_cast<std::size_t>(i)]);
  return value;
}

KDocumentChunks::Step KDocumentChunks::Next() {
  const std::size_t left = Left();
  if (left == 0) return Step::End;
  if (left < 4) return Step::ShortId;
  start_ = offset_;
  id_ = Word(offset_);
  if (left < 8) return Step::ShortSize;
  size_ = Word(offset_ + 4);
  // left is at least 8 here, so the subtraction cannot wrap.
  if (size_ > left - 8) return Step::Overrun;
  body_ = bytes_.substr(offset_ + 8, size_);
  offset_ += 8 + static_cast<std::size_t>(size_);
  return Step::Chunk;
}
