#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

// A file written whole or not at all: the bytes go to a fresh temporary file
// beside the target (same folder, so the last step is one rename on one file
// system), which replaces the target only when Commit has flushed and
// synced every byte, and the folder is synced after the rename. Until then
// the target stays as it was; a file never committed is removed when the
// writer goes, so a failure at any byte leaves neither a half-written
// target nor a stray temporary file.
//
// What the user's file was stays as it was: a symbolic link is followed
// (the file it points to is replaced, the link stays) unless the writer is
// told to replace the name itself (a file of the program's own, beside the
// user's: a link in its place is then replaced by the file, and what it
// points to stays as it was), the new file gets the
// old one's permissions (and, where the system lets us, its owner and
// group), and a file the user may not write (no write permission, for the
// superuser no write bit at all) is refused rather than replaced. The
// temporary name is "<name>.~XXXXXX", its stem shortened (with a hash of the
// whole name) where the folder's name limit asks for it. The writer holds a
// lock on its temporary file, so a temporary file of the same target that
// nobody holds is what a killed save left behind, and the next writer of
// that target removes it.
//
// Bytes come through Write or through Stream (buffered); the first failure
// is kept (and logged with its reason), every later write is dropped, and
// Commit then fails.
class KAtomicFile {
 public:
  // Whether a symbolic link in the file's place is followed to the file it
  // names, which is replaced, or is replaced itself.
  enum class Links { Followed, Replaced };

  explicit KAtomicFile(const std::string& path, Links links = Links::Followed);
  ~KAtomicFile();

  KAtomicFile(const KAtomicFile&) = delete;
  KAtomicFile& operator=(const KAtomicFile&) = delete;

  // Whether the temporary file could be made; Error tells why not.
  bool IsOpen() const { return file_ != nullptr; }
  bool Write(const void* data, std::size_t size);
  // A buffered output stream into the file (binary).
  std::ostream& Stream() { return *stream_; }
  // Flushes, syncs and closes the temporary file, which then holds every
  // byte, without replacing the target yet: a writer of several files that
  // belong together prepares them all before it commits any. False, with
  // the temporary file removed, when any write failed or a step fails.
  bool Prepare();
  // Prepares the file (unless done) and renames it over the target. False,
  // with the temporary file removed and the target untouched, when any write
  // failed or any of these steps fails.
  bool Commit();

  // The reason of the first failure ("<path>: <reason>"); empty while none.
  const std::string& Error() const { return error_; }
  // The same reason without the path ("Permission denied").
  const std::string& Reason() const { return reason_; }

  // The file that is replaced: path with its symbolic links followed (the
  // path itself where links are replaced).
  const std::string& Target() const { return target_; }
  // The temporary file's name (empty when none could be made).
  const std::string& TemporaryName() const { return temporary_; }

  // The stem of the temporary names of a file named `name` in a folder
  // whose names may have up to nameLimit bytes; the temporary names are the
  // stem followed by ".~" and six letters or digits.
  static std::string TemporaryStem(const std::string& name, std::size_t nameLimit);

 private:
  class Buffer;

  bool Open();
  bool Fail(const char* step, int error);
  bool Refuse(const std::string& reason);
  void RemoveStaleTemporaries(const std::string& folder, const std::string& stem) const;
  void Discard();

  std::string path_;
  Links links_ = Links::Followed;
  std::string target_;
  std::string folder_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  // Prepared: the lock held on the closed temporary file until the rename.
  bool prepared_ = false;
  int lock_ = -1;
  std::unique_ptr<Buffer> buffer_;
  std::unique_ptr<std::ostream> stream_;
  std::string error_;
  std::string reason_;
};
