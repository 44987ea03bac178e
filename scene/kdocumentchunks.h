#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The chunks of one body of the scene document (the file after its header,
// or a container's body), one after the other: a 32-bit id, a 32-bit size
// read unsigned, and that many bytes. A size larger than what is left of
// the body is refused, so no chunk can reach into the bytes that follow
// its parent, and the walk only moves forward.
class KDocumentChunks {
 public:
  enum class Step {
    Chunk,      // Id and Body hold the next chunk
    End,        // no byte left
    ShortId,    // fewer than 4 bytes left
    ShortSize,  // the id, but not the size
    Overrun,    // the size is larger than what is left
  };

  explicit KDocumentChunks(std::string_view bytes) : bytes_(bytes) {}

  Step Next();
  std::uint32_t Id() const { return id_; }
  std::uint32_t Size() const { return size_; }
  std::string_view Body() const { return body_; }
  std::size_t Left() const { return bytes_.size() - offset_; }
  // The offset of the last chunk read (of its head).
  std::size_t Offset() const { return start_; }

 private:
  std::uint32_t Word(std::size_t at) const;

  std::string_view bytes_;
  std::size_t offset_ = 0;
  std::size_t start_ = 0;
  std::uint32_t id_ = 0;
  std::uint32_t size_ = 0;
  std::string_view body_;
};
