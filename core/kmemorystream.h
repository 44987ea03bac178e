#pragma once

#include <cstddef>
#include <istream>
#include <streambuf>

// An input stream over bytes the caller holds (a model file read whole, a
// fuzzer's input): reads copy from them, and seeks and tells work, so a
// KRecordReader over it knows how much is left. The bytes must outlive the
// stream and are never written.
class KMemoryStream : public std::istream {
 public:
  KMemoryStream(const void* data, std::size_t size);
  KMemoryStream(const KMemoryStream&) = delete;
  KMemoryStream& operator=(const KMemoryStream&) = delete;

 private:
  class Buffer : public std::streambuf {
   public:
    Buffer(const void* data, std::size_t size);

   protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir way,
                     std::ios_base::openmode mode) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode mode) override;
    std::streamsize xsgetn(char_type* out, std::streamsize count) override;
  };

  Buffer buffer_;
};
