#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

// Opening files that come from outside (model files, the images they name):
// only a regular file is opened. A folder, a device, a pipe or a socket is
// refused without reading from it, so a name inside a model file can never
// make a read block or run without end; the check is made on the opened
// file, not on the name, so the file cannot be swapped between check and
// read.

// An open regular file, read from the start in pieces; closed when it
// goes. A file is opened only when the name gives a regular file (checked
// on the descriptor).
class KRegularFile {
 public:
  // Whether a symbolic link is followed to the file it names, or refused as
  // no regular file (a file of the program's own, which a link in its place
  // must not make another).
  enum class Links { Followed, Refused };

  KRegularFile() = default;
  explicit KRegularFile(const std::string& fileName, Links links = Links::Followed) {
    Open(fileName, links);
  }
  ~KRegularFile() { Close(); }
  KRegularFile(const KRegularFile&) = delete;
  KRegularFile& operator=(const KRegularFile&) = delete;

  // Opens fileName in place of any file open before; false when the name
  // gives no regular file or it cannot be opened.
  bool Open(const std::string& fileName, Links links = Links::Followed);
  void Close();

  bool IsOpen() const { return fd_ >= 0; }
  // The size when the file was opened.
  std::int64_t Size() const { return size_; }
  // What the size leaves after the bytes read so far.
  std::int64_t Left() const { return size_ > read_ ? size_ - read_ : 0; }

  // Reads on from where the last read ended until size bytes or the end
  // of the file; count gets how many were read. False on an error.
  bool Read(void* data, std::size_t size, std::size_t& count);

 private:
  int fd_ = -1;
  std::int64_t size_ = 0;
  std::int64_t read_ = 0;
};

// Reads up to size bytes from the start of a regular file into data; count
// gets how many were read (fewer when the file is shorter) and fileSize,
// when given, the file's size. False when the path names no regular file or
// it cannot be opened or read.
bool ReadRegularFileHead(const std::string& fileName, void* data, std::size_t size,
                         std::size_t& count, std::int64_t* fileSize = nullptr);

// Reads a whole regular file into bytes (replaced only on success). False
// when the path names no regular file, it cannot be opened or read, or it
// is larger than maxSize; memoryMessage is logged when the bytes cannot be
// had.
bool ReadRegularFile(const std::string& fileName, std::string& bytes, const char* memoryMessage,
                     std::int64_t maxSize = INT64_MAX);

// The bytes of a whole file in memory, in room that is not cleared before
// the read fills it.
class KFileBytes {
 public:
  KFileBytes() = default;
  KFileBytes(KFileBytes&& other) noexcept { *this = std::move(other); }
  KFileBytes& operator=(KFileBytes&& other) noexcept;

  // Room for capacity bytes, not written; the size becomes capacity. False
  // when memory runs out (the bytes are then empty).
  bool Allocate(std::size_t capacity);
  // Fewer bytes than were allocated count.
  void Shrink(std::size_t size) {
    if (size < size_) size_ = size;
  }
  void Reset();

  char* data() { return data_.get(); }
  const char* data() const { return data_.get(); }
  std::size_t size() const { return size_; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
};

// The same into file bytes (replaced only on success).
bool ReadRegularFile(const std::string& fileName, KFileBytes& bytes, const char* memoryMessage,
                     std::int64_t maxSize = INT64_MAX);
