#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

// A file written whole or not at all: the bytes go to a fresh temporary file
// beside the target (same folder, so the last step is one rename on one file
// system), which replaces the target only when Commit has flushed and
// synced every byte. Until then the target stays as it was; a file never
// committed is removed when the writer goes, so a failure at any byte
// leaves neither a half-written target nor a stray temporary file.
//
// Bytes come through Write or through Stream (buffered); the first failure
// is kept, every later write is dropped, and Commit then fails.
class KAtomicFile {
 public:
  explicit KAtomicFile(const std::string& path);
  ~KAtomicFile();

  KAtomicFile(const KAtomicFile&) = delete;
  KAtomicFile& operator=(const KAtomicFile&) = delete;

  // Whether the temporary file could be made; Error tells why not.
  bool IsOpen() const { return file_ != nullptr; }
  bool Write(const void* data, std::size_t size);
  // A buffered output stream into the file (binary).
  std::ostream& Stream() { return *stream_; }
  // Flushes, syncs and closes the file and renames it over the target.
  // False, with the temporary file removed and the target untouched, when
  // any write failed or any of these steps fails.
  bool Commit();

  // The reason of the first failure ("<path>: <reason>"); empty while none.
  const std::string& Error() const { return error_; }

 private:
  class Buffer;

  bool Fail(int error);
  void Discard();

  std::string path_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  std::unique_ptr<Buffer> buffer_;
  std::unique_ptr<std::ostream> stream_;
  std::string error_;
};
